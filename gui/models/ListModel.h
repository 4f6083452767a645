#pragma once
// What every analysis list shares: column titles, a permutation from shown
// rows to records, and a stable sort through the records' compare keys, so
// equal keys keep their order and descending is ascending reversed.

#include <QAbstractTableModel>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace sondar::gui {

class CListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The raw value a column sorts by: its text, or the number.
    static constexpr int kSortRole = Qt::UserRole + 1;

    explicit CListModel(QStringList titles, QObject* parent = nullptr);

    void SetTitle(int column, const QString& title);
    // The record a shown row stands for.
    int RecordOf(int row) const { return int(m_order[std::size_t(row)]); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    // Between these two the records change; rows then come in record order.
    void BeginReset() { beginResetModel(); }
    void EndReset(std::size_t records);

    // A record's cell for the display or the sort role.
    virtual QVariant Cell(int record, int column, int role) const = 0;
    // -1, 0 or 1: the order of two records by a column's key, equal keys equal.
    virtual int CompareRecords(int a, int b, int column) const = 0;
    // Called before a sort by `column`, to make keys that are costly per compare.
    virtual void PrepareSort(int /*column*/) {}
    virtual void SortDone() {}

private:
    QStringList m_titles;
    std::vector<std::uint32_t> m_order;
    // The sort the rows are in, -1 for none since the last reset.
    int m_sortedColumn = -1;
    Qt::SortOrder m_sortedOrder = Qt::AscendingOrder;
};

}  // namespace sondar::gui
