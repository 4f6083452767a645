/*
 * Shows the members of a cache structure as a three-column text list. Fill takes a snapshot of the
 * member rows, so a later change to the structure appears after the next Fill. The column titles,
 * count and widths all come from kMemberColumns, which SetUpView shares with the model.
 */
#include "cache/MemberListModel.h"

#include <QHeaderView>
#include <QTreeView>

namespace sondar::gui {

void CMemberListModel::Fill(const CCacheDS& structure) {
    beginResetModel();
    m_rows = structure.MemberRows();
    endResetModel();
}

int CMemberListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CMemberListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(std::size(kMemberColumns));
}

QVariant CMemberListModel::data(const QModelIndex& index, int role) const {
    // checkIndex also tests row and column against the current counts, which makes the unchecked
    // m_rows access valid and leaves the array size for the default case.
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const MemberRow& row = m_rows[std::size_t(index.row())];
    switch (index.column()) {
        case 0:
            return QString::fromStdU16String(row.m_name);
        case 1:
            return QString::fromStdU16String(row.m_typeName);
        default:
            return QString::fromStdU16String(row.m_arrayLength);
    }
}

QVariant CMemberListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return {};
    const std::u16string_view title = kMemberColumns[section].m_title;
    // The length is passed along because a string_view need not end in a null.
    return QString::fromUtf16(title.data(), qsizetype(title.size()));
}

void CMemberListModel::SetUpView(QTreeView& view) {
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.header()->setStretchLastSection(false);
    // The view needs its model by now: a header ignores widths for sections it does not have.
    for (int i = 0; i < int(std::size(kMemberColumns)); ++i)
        view.setColumnWidth(i, kMemberColumns[i].m_width);
}

}  // namespace sondar::gui
