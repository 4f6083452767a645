/*
 * Holds list rows as ready-made texts plus one 64-bit sort key per column, and answers requests
 * for cells and comparisons. The Key kind given for a column at construction decides whether texts
 * or numbers count, and how a number's bits are read. Cell() and CompareRecords() take record
 * numbers, which index m_rows directly; At() first maps a shown row to its record.
 */
#include "models/ResultModel.h"

#include <algorithm>

namespace sondar::gui {

namespace {
template <typename T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

QStringList Titles(const std::vector<CResultModel::Column>& columns) {
    QStringList titles;
    for (const CResultModel::Column& column : columns)
        titles.append(column.m_title);
    return titles;
}
}  // namespace

CResultModel::CResultModel(std::vector<Column> columns, QObject* parent)
    : CListModel(Titles(columns), parent) {
    for (const Column& column : columns)
        m_keys.push_back(column.m_key);
}

void CResultModel::SetRows(std::vector<Row> rows) {
    BeginReset();
    m_rows = std::move(rows);
    // Counts m_rows, since `rows` has been moved from.
    EndReset(m_rows.size());
}

void CResultModel::Clear() {
    if (m_rows.empty()) return;
    SetRows({});
}

int CResultModel::Compare(const Row& a, const Row& b, int column) const {
    const auto c = std::size_t(column);
    switch (m_keys[c]) {
        case Key::Text:
            return std::clamp(a.m_texts[c].compare(b.m_texts[c], Qt::CaseInsensitive), -1, 1);
        case Key::Signed:
            // The keys are cast back first: -1 is stored as 2^64 - 1 and would otherwise sort
            // after the positive numbers.
            return Order(static_cast<std::int64_t>(a.m_keys[c]),
                         static_cast<std::int64_t>(b.m_keys[c]));
        case Key::Unsigned:
            return Order(a.m_keys[c], b.m_keys[c]);
    }
    return 0;
}

int CResultModel::CompareRecords(int a, int b, int column) const {
    return Compare(m_rows[std::size_t(a)], m_rows[std::size_t(b)], column);
}

QVariant CResultModel::Cell(int record, int column, int role) const {
    const Row& row = m_rows[std::size_t(record)];
    const auto c = std::size_t(column);
    if (role == Qt::DisplayRole) return row.m_texts[c];
    // Roles other than display get the typed sort value, a number for the numeric kinds.
    switch (m_keys[c]) {
        case Key::Text:
            return row.m_texts[c];
        case Key::Signed:
            return qlonglong(static_cast<std::int64_t>(row.m_keys[c]));
        case Key::Unsigned:
            return qulonglong(row.m_keys[c]);
    }
    return {};
}

}  // namespace sondar::gui
