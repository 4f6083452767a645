#pragma once
// The member list of a cache structure: "Column Name", "Data Type" and
// "Array Size", one row per member in order, row i being member i.

#include <QAbstractTableModel>

#include <vector>

#include "cache/CacheDS.h"

class QTreeView;

namespace sondar::gui {

class CMemberListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The rows of `structure` as it is now, in one reset.
    void Fill(const CCacheDS& structure);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // A report list over the model: one row selectable, whole rows, the column widths.
    static void SetUpView(QTreeView& view);

private:
    std::vector<MemberRow> m_rows;
};

}  // namespace sondar::gui
