/*
 * Keeps a list's rows in a chosen order without moving the records: m_order holds the record
 * number for each shown row. A subclass owns the records, changes them between BeginReset and
 * EndReset, and answers Cell and CompareRecords by record number. sort orders a copy of m_order,
 * then puts it in place and moves the persistent indexes along, all between the two layout
 * signals.
 */
#include "models/ListModel.h"

#include <algorithm>
#include <numeric>

namespace sondar::gui {

CListModel::CListModel(QStringList titles, QObject* parent)
    : QAbstractTableModel(parent), m_titles(std::move(titles)) {}

void CListModel::EndReset(std::size_t records) {
    m_order.resize(records);
    std::iota(m_order.begin(), m_order.end(), 0u);
    // Forgetting the sort lets the next call of sort() run even for the same column and direction.
    m_sortedColumn = -1;
    endResetModel();
}

void CListModel::SetTitle(int column, const QString& title) {
    if (m_titles[column] == title) return;
    m_titles[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int CListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_order.size());
}

int CListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant CListModel::data(const QModelIndex& index, int role) const {
    // RecordOf does not check its row, so a stale or foreign index has to stop here.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    if (role != Qt::DisplayRole && role != kSortRole) return {};
    return Cell(RecordOf(index.row()), index.column(), role);
}

QVariant CListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_titles.size())
        return {};
    return m_titles[section];
}

void CListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= m_titles.size() || m_order.size() < 2) return;
    // A stable sort repeated gives the same order; views ask twice for one sortByColumn.
    if (column == m_sortedColumn && order == m_sortedOrder) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    PrepareSort(column);
    // Starting from the shown order lets sorts build on each other: by time and then by type
    // leaves each type in time order.
    std::vector<std::uint32_t> sorted = m_order;
    // Descending is ascending with the operands swapped, so equal keys keep their order.
    const bool up = order == Qt::AscendingOrder;
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
        return (up ? CompareRecords(int(a), int(b), column)
                   : CompareRecords(int(b), int(a), column)) < 0;
    });
    SortDone();
    m_sortedColumn = column;
    m_sortedOrder = order;
    // Where each record stood before, so the view keeps its selection on the same record.
    std::vector<int> rowBefore(m_order.size());
    for (std::size_t row = 0; row < m_order.size(); ++row)
        rowBefore[m_order[row]] = int(row);
    // Maps old rows to new ones. If rows 0, 1, 2 held records 0, 1, 2 and `sorted` is 2, 0, 1,
    // then `to` is 1, 2, 0: record 0 moves from row 0 to row 1.
    std::vector<int> to(m_order.size());
    for (std::size_t row = 0; row < sorted.size(); ++row)
        to[std::size_t(rowBefore[sorted[row]])] = int(row);
    m_order = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // The loop variable hides the method index(), hence the `this->`. Both lists must run in step,
    // as Qt pairs them by position.
    for (const QModelIndex& index : before)
        after.append(this->index(to[std::size_t(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace sondar::gui
