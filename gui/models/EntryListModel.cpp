/*
 * Shows a fixed set of archive entries as a flat two-column table, one row per entry in the order
 * given; At hands back the entry behind a chosen row.
 */
#include "models/EntryListModel.h"

#include <QLocale>

namespace sondar::gui {

CEntryListModel::CEntryListModel(std::vector<platform::ArchiveEntry> entries, QObject* parent)
    : QAbstractTableModel(parent), m_entries(std::move(entries)) {}

int CEntryListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int CEntryListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant CEntryListModel::data(const QModelIndex& index, int role) const {
    // At indexes the vector unchecked, so the row is bounded here first.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const platform::ArchiveEntry& entry = At(index.row());
    if (role == Qt::DisplayRole) {
        if (index.column() == kName) return QString::fromStdString(entry.name);
        return QLocale::system().toString(qulonglong(entry.size));
    }
    if (role == Qt::TextAlignmentRole && index.column() == kSize)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant CEntryListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == kName ? QStringLiteral("Name") : QStringLiteral("Size (bytes)");
}

}  // namespace sondar::gui
