/*
 * Builds a form with two editable fields above a member list and places both by hand on each
 * resize. The fields hold plain text; turning it back into numbers is left to the caller.
 */
#include "cache/CacheDSView.h"

#include "cache/MemberListModel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QResizeEvent>
#include <QTreeView>

namespace sondar::gui {

CCacheDSView::CCacheDSView(QWidget* parent)
    : QWidget(parent),
      m_group(new QGroupBox(this)),
      m_process(new QLineEdit(m_group)),
      m_handle(new QLineEdit(m_group)),
      m_list(new QTreeView(this)),
      m_members(new CMemberListModel(this)) {
    m_process->setObjectName(QStringLiteral("Process"));
    m_handle->setObjectName(QStringLiteral("Handle"));
    auto* form = new QFormLayout(m_group);
    form->setContentsMargins(6, 4, 6, 4);
    form->setVerticalSpacing(2);
    form->addRow(QStringLiteral("Process"), m_process);
    form->addRow(QStringLiteral("Handle"), m_handle);
    m_list->setModel(m_members);
    CMemberListModel::SetUpView(*m_list);
    setMinimumWidth(120);
}

void CCacheDSView::SetProcess(std::uint32_t pid) {
    // Shown as a signed number: 4294967295 reads "-1", which ParseProcessId turns back into the
    // same id.
    m_process->setText(QString::number(qint32(pid)));
}

void CCacheDSView::SetHandle(const QString& handle) {
    m_handle->setText(handle);
}

QString CCacheDSView::ProcessText() const {
    return m_process->text();
}

QString CCacheDSView::HandleText() const {
    return m_handle->text();
}

void CCacheDSView::FillMembers(const CCacheDS& structure) {
    m_members->Fill(structure);
}

// A fixed form: the group box across the top, the member list below it.
void CCacheDSView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    // The box covers rows 1 to 58 and the list starts at 62, leaving a gap of three pixels; at a
    // height of 300 the list gets 238 and ends at the bottom edge.
    m_group->setGeometry(2, 1, width - 2, 58);
    m_list->setGeometry(2, 62, width - 2, event->size().height() - 62);
}

}  // namespace sondar::gui
