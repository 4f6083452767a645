#pragma once
// The rows of a short analysis list (one per function or table), made once
// per fill: each row keeps its cell texts and a raw key per column for
// sorting, copies that point into no model. Views read the texts through
// data(); no widget items.

#include "models/ListModel.h"

#include <cstdint>
#include <vector>

namespace sondar::gui {

class CResultModel final : public CListModel {
    Q_OBJECT
public:
    enum class Key { Text, Signed, Unsigned };
    struct Column {
        QString m_title;
        Key m_key;
    };
    struct Row {
        std::vector<QString> m_texts;       // one per column
        std::vector<std::uint64_t> m_keys;  // one per column; signed keys hold the bits of an int64
    };

    explicit CResultModel(std::vector<Column> columns, QObject* parent = nullptr);

    void SetRows(std::vector<Row> rows);
    void Clear();
    // The row shown at `row`.
    const Row& At(int row) const { return m_rows[std::size_t(RecordOf(row))]; }

    // -1, 0 or 1: the order of two rows by a column's key, equal keys equal.
    int Compare(const Row& a, const Row& b, int column) const;

protected:
    QVariant Cell(int record, int column, int role) const override;
    int CompareRecords(int a, int b, int column) const override;

private:
    std::vector<Key> m_keys;
    std::vector<Row> m_rows;
};

}  // namespace sondar::gui
