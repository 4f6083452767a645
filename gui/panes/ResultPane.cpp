#include "panes/ResultPane.h"

#include "models/ColumnsModel.h"
#include "views/ViewSetup.h"

#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace sondar::gui {

namespace {
constexpr int kHeaderHeight = 20;
constexpr int kHeaderGap = 2;
}  // namespace

CResultPane::CResultPane(const ResultPaneLayout& layout, const QFont& headerFont, QWidget* parent)
    : CPane(layout.m_paneId, QString::fromLatin1(layout.m_caption),
            QString::fromLatin1(layout.m_objectName), parent) {
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kHeaderGap);
    if (layout.m_hasHeader) {
        m_header = new QLineEdit(body);
        m_header->setReadOnly(true);
        m_header->setFont(headerFont);
        m_header->setFixedHeight(kHeaderHeight);
        m_header->setFocusPolicy(Qt::ClickFocus);
        column->addWidget(m_header);
    }
    m_content = new QTreeView(body);
    QStringList titles;
    std::vector<int> widths;
    for (const auto& [title, width] : layout.m_columns) {
        titles.append(QString::fromLatin1(title));
        widths.push_back(width);
    }
    m_model = new CColumnsModel(titles, this);
    m_content->setModel(m_model);
    if (layout.m_isTree)
        SetUpTreeView(*m_content);
    else
        SetUpListView(*m_content, widths);
    column->addWidget(m_content);
    setWidget(body);
}

void CResultPane::Clear() {}

void CResultPane::SetHeaderText(const QString& text) {
    if (m_header) m_header->setText(text);
}

QString CResultPane::HeaderText() const {
    return m_header ? m_header->text() : QString();
}

}  // namespace sondar::gui
