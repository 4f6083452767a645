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
    if (layout.m_isTree) {
        m_treeModel = new CColumnsModel({QString()}, this);
        m_content->setModel(m_treeModel);
        SetUpTreeView(*m_content);
    } else {
        std::vector<CResultModel::Column> columns;
        std::vector<int> widths;
        for (const ResultPaneColumn& column : layout.m_columns) {
            columns.push_back({QString::fromLatin1(column.m_title), column.m_key});
            widths.push_back(column.m_width);
        }
        m_rows = new CResultModel(std::move(columns), this);
        m_content->setModel(m_rows);
        SetUpListView(*m_content, widths);
        m_goesToEntry = layout.m_goesToEntry;
        connect(m_content, &QTreeView::doubleClicked, this, &CResultPane::Activated);
    }
    column->addWidget(m_content);
    setWidget(body);
}

void CResultPane::Clear() {
    if (m_rows) m_rows->Clear();
}

void CResultPane::Activated(const QModelIndex& index) {
    if (!m_goesToEntry || !index.isValid()) return;
    if (const CLogDetail* entry = m_rows->At(index.row()).m_entry) emit GoToEntry(*entry);
}

void CResultPane::SetHeaderText(const QString& text) {
    if (m_header) m_header->setText(text);
}

QString CResultPane::HeaderText() const {
    return m_header ? m_header->text() : QString();
}

}  // namespace sondar::gui
