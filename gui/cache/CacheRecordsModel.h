#pragma once
// The data view's rows: the fetched records, one column per member titled
// with its name, element size and array length, each cell decoded from the
// record's bytes when the view asks for it.

#include "MathNumeric.h"
#include "cache/CacheDS.h"
#include "cache/CacheFetch.h"

#include <QAbstractTableModel>

#include <memory>

namespace sondar::gui {

class CCacheRecordsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CCacheRecordsModel(FormatMathNumericFn formatter, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_formatter(formatter) {}

    // New columns for `structure`, and no rows.
    void SetStructure(const CCacheDS& structure);
    void SetRecords(FetchedRecords records);
    void ClearRecords();
    const FetchedRecords& Records() const { return m_records; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    static constexpr int kColumnWidth = 100;

private:
    FormatMathNumericFn m_formatter;
    std::vector<CMember> m_members;
    std::vector<std::int64_t> m_offsets;
    FetchedRecords m_records;
};

}  // namespace sondar::gui
