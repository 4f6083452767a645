#pragma once
// The rows of an analysis list, made once per fill: each row keeps its cell
// texts, a raw key per column for sorting and, where it leads somewhere, the
// entry it came from. Views read the texts through data(); no widget items.

#include <QAbstractTableModel>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace sondar {
struct CLogDetail;
}

namespace sondar::gui {

class CResultModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // The raw value a column sorts by: its text, or the number as qlonglong / qulonglong.
    static constexpr int kSortRole = Qt::UserRole + 1;

    enum class Key { Text, Signed, Unsigned };
    struct Column {
        QString m_title;
        Key m_key;
    };
    struct Row {
        std::vector<QString> m_texts;       // one per column
        std::vector<std::uint64_t> m_keys;  // one per column; signed keys hold the bits of an int64
        const CLogDetail* m_entry = nullptr;
    };

    explicit CResultModel(std::vector<Column> columns, QObject* parent = nullptr);

    void SetRows(std::vector<Row> rows);
    void Clear();
    const Row& At(int row) const { return m_rows[std::size_t(row)]; }
    void SetTitle(int column, const QString& title);

    // -1, 0 or 1: the order of two rows by a column's key, equal keys equal.
    int Compare(const Row& a, const Row& b, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
};

}  // namespace sondar::gui
