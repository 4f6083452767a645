#pragma once
// One list of a comparison: its business functions, its SQL tables or its
// error types, a row each, both sides' figures and the change from A to B.
// Rows are the comparison's own; the filter narrows them by name, the sort
// permutes them; labels and colours are made in data().

#include "analysis/LogComparison.h"
#include "models/ListModel.h"

#include <memory>
#include <string>
#include <vector>

namespace sondar::gui {

class CCompareListModel final : public CListModel {
    Q_OBJECT
public:
    enum class Table { Functions, Tables, Errors };

    explicit CCompareListModel(Table table, QObject* parent = nullptr);

    Table Kind() const { return m_table; }
    // The column the list is sorted by at first: the change of the total
    // time, of the statements or of the entries, largest increase first.
    int ChangeColumn() const;

    void SetComparison(std::shared_ptr<const CLogComparison> comparison);
    // Keeps the rows whose name contains the text, ignoring case; empty keeps all.
    void SetFilter(const QString& text);
    // The row of the comparison a shown row stands for.
    std::size_t ComparisonRow(int row) const { return m_records[std::size_t(RecordOf(row))]; }
    const CLogComparison* Comparison() const { return m_comparison.get(); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The text colours of an increase and a decrease, readable on the look's
    // list background.
    static QColor IncreaseColour();
    static QColor DecreaseColour();

protected:
    QVariant Cell(int record, int column, int role) const override;
    int CompareRecords(int a, int b, int column) const override;
    void PrepareSort(int column) override;
    void SortDone() override;

private:
    // A cell's text, and the number it sorts by (its sign gives its colour).
    QString Text(std::size_t row, int column) const;
    double Number(std::size_t row, int column) const;
    bool IsChange(int column) const;
    std::string_view Name(std::size_t row) const;
    void Refill();

    Table m_table;
    std::shared_ptr<const CLogComparison> m_comparison;
    std::string m_filter;                // Windows-1252
    std::vector<std::size_t> m_records;  // comparison rows passing the filter
    std::vector<double> m_numbers;       // the sort column's keys (names: ranks), during a sort
};

}  // namespace sondar::gui
