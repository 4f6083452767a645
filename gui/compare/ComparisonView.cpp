/*
 * Stacks the three lists of a comparison, functions, tables and errors, under one filter box. Each
 * list has its own CCompareListModel over the same shared comparison, and its own sort. Typing in
 * the filter passes the text to all three models and then restores each list's order. A double
 * click reports the table and the comparison's row, leaving the reaction to whoever receives the
 * signal.
 */
#include "compare/ComparisonView.h"

#include "views/ViewSetup.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace sondar::gui {

namespace {

using Table = CCompareListModel::Table;

// Describes one list: its table, caption, object name, column widths and share of the splitter's
// height. The widths follow the column order of the model, one for each title.
struct ListLayout {
    Table table;
    const char* caption;
    const char* objectName;
    std::vector<int> widths;
    int stretch;
};

// The order here is the order on screen from top to bottom. The stretch factors 6, 3 and 2 favour
// the function list when height is shared out.
const ListLayout kLists[] = {
    {Table::Functions,
     "BSFN Calls",
     "CompareFunctions",
     {220, 60, 60, 60, 90, 90, 95, 70, 80, 80, 90, 80, 80, 90},
     6},
    {Table::Tables,
     "SQL Table Access",
     "CompareTables",
     {200, 70, 70, 70, 70, 70, 70, 70, 70, 90, 90},
     3},
    {Table::Errors, "Errors/Warnings", "CompareErrors", {220, 60, 60, 60, 70}, 2},
};

}  // namespace

CComparisonView::CComparisonView(std::shared_ptr<const CLogComparison> comparison,
                                 const QString& sides, QWidget* parent)
    : QWidget(parent),
      m_comparison(std::move(comparison)),
      m_filter(new QLineEdit(this)),
      m_noMatch(new QLabel(QStringLiteral("No rows match"), this)) {
    setObjectName(QStringLiteral("ComparisonView"));
    // The tab group is dark behind its documents: this one paints its own window face.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* title = new QLabel(sides, this);
    title->setObjectName(QStringLiteral("CompareSides"));
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(title);
    m_filter->setObjectName(QStringLiteral("CompareFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Filter by name"));
    m_filter->setClearButtonEnabled(true);
    layout->addWidget(m_filter);
    connect(m_filter, &QLineEdit::textChanged, this, &CComparisonView::ApplyFilter);
    m_noMatch->setObjectName(QStringLiteral("CompareNoMatch"));
    // Stays hidden until ApplyFilter finds that a filter leaves all lists empty.
    m_noMatch->hide();
    layout->addWidget(m_noMatch);

    auto* lists = new QSplitter(Qt::Vertical, this);
    for (const ListLayout& l : kLists) {
        auto* box = new QWidget(lists);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 2, 0, 0);
        boxLayout->addWidget(new QLabel(QString::fromLatin1(l.caption), box));
        auto* model = new CCompareListModel(l.table, this);
        // The comparison is set before the sort below, so the list is sorted with its rows in
        // place.
        model->SetComparison(m_comparison);
        auto* view = new QTreeView(box);
        view->setObjectName(QString::fromLatin1(l.objectName));
        view->setModel(model);
        SetUpListView(*view, l.widths);
        // Largest increase first, as the lists open.
        view->sortByColumn(model->ChangeColumn(), Qt::DescendingOrder);
        boxLayout->addWidget(view);
        lists->addWidget(box);
        // The box was just added at the end, so its index is the count less one.
        lists->setStretchFactor(lists->count() - 1, l.stretch);
        // The slot comes from the enum value and not from the loop position, because List() and
        // View() look up by enum. Reordering kLists changes the screen and leaves those lookups
        // intact.
        const auto at = std::size_t(l.table);
        m_lists[at] = model;
        m_views[at] = view;
        // The clicked row is a shown one; ComparisonRow turns it into the comparison's own row, so
        // the signal stays right whatever the filter and sort. The model is a child of this
        // widget, which keeps the captured pointer valid while the connection exists.
        connect(view, &QTreeView::doubleClicked, this, [this, model](const QModelIndex& index) {
            if (index.isValid())
                emit RowActivated(model->Kind(), model->ComparisonRow(index.row()));
        });
    }
    layout->addWidget(lists, 1);
}

// Expects a table that has an entry in kLists, since the slots are filled from there in the
// constructor.
CCompareListModel& CComparisonView::List(Table table) const {
    return *m_lists[std::size_t(table)];
}

QTreeView* CComparisonView::View(Table table) const {
    return m_views[std::size_t(table)];
}

// Runs on each edit of the filter text. Models and views share an index, so each list gets back
// the column and direction its own header shows.
void CComparisonView::ApplyFilter(const QString& text) {
    for (std::size_t i = 0; i < m_lists.size(); ++i) {
        m_lists[i]->SetFilter(text);
        // A refill comes in comparison order: the chosen sort is applied again.
        const QHeaderView& header = *m_views[i]->header();
        m_views[i]->sortByColumn(header.sortIndicatorSection(), header.sortIndicatorOrder());
    }
    // The notice needs all three lists to be empty and a text in the box: one list with a match
    // hides it, and a comparison that has no rows to begin with does not show it.
    const bool none =
        std::all_of(m_lists.begin(), m_lists.end(),
                    [](const CCompareListModel* list) { return list->rowCount() == 0; });
    m_noMatch->setVisible(none && !text.isEmpty());
}

}  // namespace sondar::gui
