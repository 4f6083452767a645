#include "panes/ResultPane.h"

#include "models/ColumnsModel.h"
#include "views/ViewSetup.h"
#include "widgets/CutTextTips.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace sondar::gui {

namespace {
constexpr int kHeaderHeight = 20;
constexpr int kHeaderGap = 2;
// A column fitted to its rows stops here; the last one takes what is left.
constexpr int kWidestColumn = 360;
}  // namespace

CResultPane::CResultPane(const ResultPaneLayout& layout, const QFont& headerFont, QWidget* parent,
                         QAbstractItemModel* content)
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
    if (content) content->setParent(this);
    if (layout.m_isTree) {
        if (!content) content = m_treeModel = new CColumnsModel({QString()}, this);
        m_content->setModel(content);
        SetUpTreeView(*m_content);
    } else {
        std::vector<CResultModel::Column> columns;
        std::vector<int> widths;
        for (const ResultPaneColumn& column : layout.m_columns) {
            columns.push_back({QString::fromLatin1(column.m_title), column.m_key});
            widths.push_back(column.m_width);
        }
        if (!content) content = m_rows = new CResultModel(std::move(columns), this);
        m_content->setModel(content);
        SetUpListView(*m_content, widths);
        m_widths = widths;
    }
    if (!layout.m_isTree) m_content->header()->setStretchLastSection(true);
    ShowCutTextTips(*m_content);
    m_goesToEntry = layout.m_goesToEntry;
    m_isTree = layout.m_isTree;
    connect(m_content, &QTreeView::doubleClicked, this, &CResultPane::Activated);
    column->addWidget(m_content);
    setWidget(body);
}

void CResultPane::Clear() {
    // A pane that brought its own model, or shows the tree, has no stored rows and is left
    // unchanged here.
    if (m_rows) m_rows->Clear();
}

// A sort the user chose holds for the rows of every later fill.
void CResultPane::Filled() {
    const QHeaderView& header = *m_content->header();
    // The section is -1 until a header is clicked, and the rows then keep their fill order.
    if (header.sortIndicatorSection() >= 0)
        m_content->sortByColumn(header.sortIndicatorSection(), header.sortIndicatorOrder());
    if (m_content->model()->rowCount() > 0) FitColumns(*m_content, kWidestColumn, m_widths);
}

CResultPane::RowKey CResultPane::KeyOf(const QModelIndex& index) const {
    RowKey key;
    key.entry = EntryOfRow(index);
    if (key.entry) return key;
    for (QModelIndex at = index.siblingAtColumn(0); at.isValid(); at = at.parent())
        key.path.prepend(at.data().toString());
    return key;
}

QModelIndex CResultPane::Find(const RowKey& key) const {
    const QAbstractItemModel& model = *m_content->model();
    if (key.entry) {
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex at = model.index(row, 0);
            if (EntryOfRow(at) == key.entry) return at;
        }
        return {};
    }
    QModelIndex found;
    for (const QString& text : key.path) {
        QModelIndex next;
        for (int row = 0; row < model.rowCount(found) && !next.isValid(); ++row)
            if (model.index(row, 0, found).data().toString() == text)
                next = model.index(row, 0, found);
        if (!next.isValid()) return {};
        found = next;
    }
    return found;
}

void CResultPane::KeepPlace() {
    Place place;
    if (const QModelIndex current = m_content->currentIndex(); current.isValid()) {
        place.current = KeyOf(current);
        place.hasCurrent = true;
    }
    if (m_isTree) {
        // A tree's open rows, walked through the open ones only.
        const QAbstractItemModel& model = *m_content->model();
        std::vector<QModelIndex> todo{QModelIndex()};
        while (!todo.empty()) {
            const QModelIndex parent = todo.back();
            todo.pop_back();
            for (int row = 0; row < model.rowCount(parent); ++row) {
                const QModelIndex at = model.index(row, 0, parent);
                if (!m_content->isExpanded(at)) continue;
                place.open.push_back(KeyOf(at).path);
                todo.push_back(at);
            }
        }
    }
    place.vertical = m_content->verticalScrollBar()->value();
    place.horizontal = m_content->horizontalScrollBar()->value();
    m_place = std::move(place);
}

void CResultPane::RestorePlace() {
    const std::optional<Place> place = std::exchange(m_place, std::nullopt);
    if (!place) return;
    for (const QStringList& path : place->open)
        if (const QModelIndex at = Find(RowKey{nullptr, path}); at.isValid()) m_content->expand(at);
    if (place->hasCurrent)
        if (const QModelIndex at = Find(place->current); at.isValid())
            m_content->selectionModel()->setCurrentIndex(
                at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The rows are laid out and the bars' ranges set before they are scrolled.
    m_content->doItemsLayout();
    m_content->verticalScrollBar()->setValue(place->vertical);
    m_content->horizontalScrollBar()->setValue(place->horizontal);
}

const CLogDetail* CResultPane::EntryOfRow(const QModelIndex&) const {
    return nullptr;
}

void CResultPane::Activated(const QModelIndex& index) {
    if (!m_goesToEntry || !index.isValid()) return;
    if (const CLogDetail* entry = EntryOfRow(index)) emit GoToEntry(*entry);
}

void CResultPane::SetHeaderText(const QString& text) {
    if (m_header) m_header->setText(text);
}

QString CResultPane::HeaderText() const {
    return m_header ? m_header->text() : QString();
}

}  // namespace sondar::gui
