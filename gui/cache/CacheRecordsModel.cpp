/*
 * Presents fetched cache records as a table, decoding a cell's bytes each time its text is asked
 * for, so no texts are kept. SetStructure fixes the columns and drops the rows, so it has to come
 * before SetRecords. The model trusts that the records fit the structure set last and does not
 * compare the two.
 */
#include "cache/CacheRecordsModel.h"

#include "cache/ValueDecode.h"
#include "cache/ValueFormat.h"

namespace sondar::gui {

void CCacheRecordsModel::SetStructure(const CCacheDS& structure) {
    beginResetModel();
    // Members and offsets are replaced together because data() looks up both with the same column
    // number.
    m_members = structure.Members();
    m_offsets = structure.Offsets();
    // The old records were laid out for the old offsets, so they must not outlive them.
    m_records = FetchedRecords{};
    endResetModel();
}

void CCacheRecordsModel::SetRecords(FetchedRecords records) {
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

void CCacheRecordsModel::ClearRecords() {
    SetRecords(FetchedRecords{});
}

int CCacheRecordsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_records.m_count);
}

int CCacheRecordsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_members.size());
}

QVariant CCacheRecordsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const std::size_t column = std::size_t(index.column());
    // Both vectors and the record buffer are indexed unchecked below, so an index outside the
    // present columns or rows gives an empty value here.
    if (column >= m_members.size() || std::size_t(index.row()) >= m_records.m_count) return {};
    const RecordBytes record(m_records.Record(std::size_t(index.row())),
                             std::size_t(m_records.m_recordSize));
    const CMember& member = m_members[column];
    return FormatValue(member, MemberBytes(member, record, m_offsets[column]), m_formatter);
}

QVariant CCacheRecordsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        std::size_t(section) >= m_members.size())
        return {};
    const CMember& member = m_members[std::size_t(section)];
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromStdU16String(member.m_name))
        .arg(member.m_elementSize)
        .arg(member.m_arrayLength);
}

}  // namespace sondar::gui
