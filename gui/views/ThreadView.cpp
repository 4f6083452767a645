#include "views/ThreadView.h"

#include "app/Commands.h"
#include "load/SondarDoc.h"
#include "model/LogModel.h"
#include "models/ThreadTreeModel.h"
#include "resources/ImageStrips.h"
#include "text/Cp1252.h"
#include "views/ViewSetup.h"
#include "widgets/CutTextTips.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace sondar::gui {

CThreadView::CThreadView(QWidget* parent) : QTreeView(parent), m_tree(new CThreadTreeModel(this)) {
    setObjectName(QStringLiteral("ThreadView"));
    setModel(m_tree);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setIconSize(kImageSize);
    setSelectionMode(SingleSelection);
    ShowCutTextTips(*this);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const CThreadTreeModel::Node* node = Selected();
        m_processSelected = node && node->m_kind == CThreadTreeModel::Kind::Process;
        emit SelectionChanged();
    });
}

const CThreadTreeModel::Node* CThreadView::Selected() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_tree->NodeAt(rows.front());
}

void CThreadView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QTreeView::mousePressEvent(event);
        return;
    }
    const CThreadTreeModel::Node* node = m_tree->NodeAt(indexAt(event->position().toPoint()));
    if (node && node->m_kind == CThreadTreeModel::Kind::Thread)
        setCurrentIndex(indexAt(event->position().toPoint()));
    event->accept();
}

void CThreadView::contextMenuEvent(QContextMenuEvent* event) {
    QPoint at;
    const CThreadTreeModel::Node* node = m_tree->NodeAt(MenuTarget(*this, *event, at));
    if (!node) return;
    ComparedNode compared;
    QString title;
    switch (node->m_kind) {
        case CThreadTreeModel::Kind::Process:
            title = QStringLiteral("Process");
            compared.m_kind = ComparedNode::Kind::Process;
            compared.m_pid = static_cast<const CProcess*>(node->m_object)->m_pid;
            break;
        case CThreadTreeModel::Kind::Thread: {
            title = QStringLiteral("Thread");
            const auto* thread = static_cast<const CThread*>(node->m_object);
            compared.m_kind = ComparedNode::Kind::Thread;
            compared.m_pid = thread->m_pid;
            compared.m_tid = thread->m_tid;
            break;
        }
        case CThreadTreeModel::Kind::User:
            title = QStringLiteral("User");
            compared.m_kind = ComparedNode::Kind::User;
            compared.m_user = static_cast<const CJASUser*>(node->m_object)->m_name;
            break;
    }
    QMenu menu(title, this);
    if (node->m_kind == CThreadTreeModel::Kind::Thread) {
        QAction* write = menu.addAction(QStringLiteral("Write Message"), this,
                                        &CThreadView::WriteMessageRequested);
        write->setProperty("commandId", int(ID_WRITE_MESSAGE));
    }
    QAction* compare = menu.addAction(QStringLiteral("Compare With..."), this,
                                      [this, compared] { emit CompareRequested(compared); });
    compare->setProperty("commandId", int(ID_COMPARE_WITH));
    menu.exec(at);
}

void CThreadView::RemoveSelection() {
    clearSelection();
}

void CThreadView::DeleteAllNodes() {
    m_tree->Build(nullptr);
}

void CThreadView::BuildProcessTree() {
    m_tree->Build(m_doc ? &m_doc->Model() : nullptr);
    expandAll();
}

void CThreadView::BuildUserTree() {
    m_tree->Build(m_doc ? &m_doc->Model() : nullptr);
}

}  // namespace sondar::gui
