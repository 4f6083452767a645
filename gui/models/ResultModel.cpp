#include "models/ResultModel.h"

#include <algorithm>
#include <numeric>

namespace sondar::gui {

namespace {
template <typename T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace

CResultModel::CResultModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {}

void CResultModel::SetRows(std::vector<Row> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CResultModel::Clear() {
    if (m_rows.empty()) return;
    SetRows({});
}

void CResultModel::SetTitle(int column, const QString& title) {
    if (m_columns[std::size_t(column)].m_title == title) return;
    m_columns[std::size_t(column)].m_title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int CResultModel::Compare(const Row& a, const Row& b, int column) const {
    const auto c = std::size_t(column);
    switch (m_columns[c].m_key) {
        case Key::Text:
            return std::clamp(a.m_texts[c].compare(b.m_texts[c], Qt::CaseInsensitive), -1, 1);
        case Key::Signed:
            return Order(static_cast<std::int64_t>(a.m_keys[c]),
                         static_cast<std::int64_t>(b.m_keys[c]));
        case Key::Unsigned:
            return Order(a.m_keys[c], b.m_keys[c]);
    }
    return 0;
}

int CResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CResultModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const Row& row = At(index.row());
    const auto c = std::size_t(index.column());
    if (role == Qt::DisplayRole) return row.m_texts[c];
    if (role != kSortRole) return {};
    switch (m_columns[c].m_key) {
        case Key::Text:
            return row.m_texts[c];
        case Key::Signed:
            return qlonglong(static_cast<std::int64_t>(row.m_keys[c]));
        case Key::Unsigned:
            return qulonglong(row.m_keys[c]);
    }
    return {};
}

QVariant CResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= int(m_columns.size()))
        return {};
    return m_columns[std::size_t(section)].m_title;
}

void CResultModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= int(m_columns.size()) || m_rows.size() < 2) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> from(m_rows.size());
    std::iota(from.begin(), from.end(), 0);
    // Descending is ascending with the operands swapped, so equal keys keep their order.
    const bool up = order == Qt::AscendingOrder;
    std::stable_sort(from.begin(), from.end(), [&](int a, int b) {
        const Row& ra = m_rows[std::size_t(a)];
        const Row& rb = m_rows[std::size_t(b)];
        return (up ? Compare(ra, rb, column) : Compare(rb, ra, column)) < 0;
    });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> to(m_rows.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
        sorted.push_back(std::move(m_rows[std::size_t(from[i])]));
        to[std::size_t(from[i])] = int(i);
    }
    m_rows = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(to[std::size_t(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace sondar::gui
