#pragma once
// The entries of an archive as a list to choose from: name and unpacked size.

#include "platform/Archive.h"

#include <QAbstractTableModel>

#include <vector>

namespace sondar::gui {

class CEntryListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kName, kSize, kColumns };

    explicit CEntryListModel(std::vector<platform::ArchiveEntry> entries,
                             QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const platform::ArchiveEntry& At(int row) const { return m_entries[std::size_t(row)]; }

private:
    std::vector<platform::ArchiveEntry> m_entries;
};

}  // namespace sondar::gui
