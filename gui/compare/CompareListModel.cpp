/*
 * Shows one table of a log comparison as a list that can be filtered, sorted and coloured by
 * change. Three numberings meet here: a shown row is mapped by the base class to a record, and
 * m_records maps the record to a row of the comparison. Cell, CompareRecords and PrepareSort work
 * on records, while Text, Number and Name take comparison rows. Text and Number switch over the
 * same column numbers, so a cell's text, sort key and colour agree only while both follow the
 * order in Titles.
 */
#include "compare/CompareListModel.h"

#include "models/Cp1252Text.h"
#include "models/KeyRanks.h"
#include "panes/BSFNPane.h"
#include "text/Cp1252.h"
#include "text/NoCaseFinder.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

#include <limits>

namespace sondar::gui {

namespace {

using Presence = CLogComparison::Presence;

// The position of a title is its column number, counted from 0. ChangeColumn, IsChange, Text and
// Number hard-code these numbers, so a column inserted here shifts them all.
QStringList Titles(CCompareListModel::Table table) {
    switch (table) {
        case CCompareListModel::Table::Functions:
            return {"Business Function", "Calls A",   "Calls B",   "Calls ±",   "Total A",
                    "Total B",           "Total ±",   "Total %",   "Average A", "Average B",
                    "Average ±",         "Longest A", "Longest B", "Longest ±"};
        case CCompareListModel::Table::Tables:
            return {"Table",     "Selects A",    "Selects B",   "Inserts A",
                    "Inserts B", "Updates A",    "Updates B",   "Deletes A",
                    "Deletes B", "Statements ±", "Statements %"};
        case CCompareListModel::Table::Errors:
            break;
    }
    return {"Error Type", "A", "B", "±", "%"};
}

// A relative change as a sort key: a row that started from nothing is the
// largest increase there is.
double RelativeKey(const Change& change) {
    return change.m_hasRelative ? change.m_relative : std::numeric_limits<double>::infinity();
}

QString Count(std::int64_t n) {
    return QString::number(n);
}

QString Latin(const std::string& text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

}  // namespace

CCompareListModel::CCompareListModel(Table table, QObject* parent)
    : CListModel(Titles(table), parent), m_table(table) {}

// Gives the "±" column of the total time (6), of the statements (9) or of the error count (3), as
// placed in Titles.
int CCompareListModel::ChangeColumn() const {
    switch (m_table) {
        case Table::Functions:
            return 6;
        case Table::Tables:
            return 9;
        case Table::Errors:
            break;
    }
    return 3;
}

void CCompareListModel::SetComparison(std::shared_ptr<const CLogComparison> comparison) {
    m_comparison = std::move(comparison);
    Refill();
}

void CCompareListModel::SetFilter(const QString& text) {
    std::string filter = ToCp1252(text);
    // Comparing after the conversion means that a text with the same Windows-1252 bytes causes no
    // reset, and the current order survives.
    if (filter == m_filter) return;
    m_filter = std::move(filter);
    Refill();
}

// Rebuilds m_records from scratch in comparison order, dropping any sort order, so a caller that
// wants the list sorted has to sort again. With a filter that matches rows 1 and 4 of the
// comparison, m_records becomes {1, 4} and record 1 stands for row 4.
void CCompareListModel::Refill() {
    BeginReset();
    m_records.clear();
    std::size_t rows = 0;
    // Without a comparison the count stays 0, so Name(), which dereferences the pointer unchecked,
    // is not reached.
    if (m_comparison) {
        rows = m_table == Table::Functions ? m_comparison->m_functions.size()
               : m_table == Table::Tables  ? m_comparison->m_tables.size()
                                           : m_comparison->m_errors.size();
    }
    m_records.reserve(rows);
    const NoCaseFinder finder(m_filter);
    for (std::size_t i = 0; i < rows; ++i)
        if (m_filter.empty() || finder.In(Name(i))) m_records.push_back(i);
    EndReset(m_records.size());
}

// Takes a row of the comparison, not a record, and needs a comparison to be set. Filter, sort and
// display all get their names here.
std::string_view CCompareListModel::Name(std::size_t row) const {
    switch (m_table) {
        case Table::Functions:
            return m_comparison->m_functions[row].m_name;
        case Table::Tables:
            return m_comparison->m_tables[row].m_name;
        case Table::Errors:
            break;
    }
    return ErrorTypeName(m_comparison->m_errors[row].m_type);
}

// Tells which columns hold a change and so may be coloured: the "±" and "%" ones. The plain
// figures of A and B are positive too and would otherwise be painted as increases.
bool CCompareListModel::IsChange(int column) const {
    switch (m_table) {
        case Table::Functions:
            return column == 3 || column == 6 || column == 7 || column == 10 || column == 13;
        case Table::Tables:
            return column >= 9;
        case Table::Errors:
            break;
    }
    return column >= 3;
}

QString CCompareListModel::Text(std::size_t row, int column) const {
    if (column == 0) return FromCp1252(Name(row));
    switch (m_table) {
        case Table::Functions: {
            const CLogComparison::CFunctionRow& r = m_comparison->m_functions[row];
            // A side is missing when the row is found in the other log alone. Its own figures then
            // show "-", while the change columns are still filled in.
            const bool a = r.m_presence != Presence::OnlyB;
            const bool b = r.m_presence != Presence::OnlyA;
            const QString none = QStringLiteral("-");
            switch (column) {
                case 1:
                    return a ? Count(r.m_a.m_calls) : none;
                case 2:
                    return b ? Count(r.m_b.m_calls) : none;
                case 3:
                    return Latin(ChangeCountText(r.Calls().m_absolute));
                case 4:
                    return a ? SecondsText(r.m_a.m_total) : none;
                case 5:
                    return b ? SecondsText(r.m_b.m_total) : none;
                case 6:
                    return Latin(ChangeSecondsText(r.Total().m_absolute));
                case 7:
                    return Latin(RelativeText(r.Total(), r.m_presence));
                case 8:
                    return a ? SecondsText(r.m_a.m_average) : none;
                case 9:
                    return b ? SecondsText(r.m_b.m_average) : none;
                case 10:
                    return Latin(ChangeSecondsText(r.Average().m_absolute));
                case 11:
                    return a ? SecondsText(r.m_a.m_longest) : none;
                case 12:
                    return b ? SecondsText(r.m_b.m_longest) : none;
                // Column 13, the change of the longest call.
                default:
                    return Latin(ChangeSecondsText(r.Longest().m_absolute));
            }
        }
        case Table::Tables: {
            const CLogComparison::CTableRow& r = m_comparison->m_tables[row];
            if (column == 9) return Latin(ChangeCountText(r.Statements().m_absolute));
            if (column == 10) return Latin(RelativeText(r.Statements(), r.m_presence));
            // Columns 1 to 8 are pairs of A and B, odd for A and even for B, and (column - 1) / 2
            // gives the pair. Column 5 gives 2, the updates of A; column 6 also gives 2, but is
            // even, so it is the updates of B.
            const bool b = column % 2 == 0;
            if (r.m_presence == (b ? Presence::OnlyA : Presence::OnlyB)) return QStringLiteral("-");
            const CLogComparison::CTableFigures& f = b ? r.m_b : r.m_a;
            const std::int64_t counts[] = {f.m_selects, f.m_inserts, f.m_updates, f.m_deletes};
            return Count(counts[(column - 1) / 2]);
        }
        case Table::Errors:
            break;
    }
    // Error rows show both counts as they are, with no "-" for a missing side; the presence
    // matters here just for the percentage.
    const CLogComparison::CErrorRow& r = m_comparison->m_errors[row];
    switch (column) {
        case 1:
            return Count(r.m_a);
        case 2:
            return Count(r.m_b);
        case 3:
            return Latin(ChangeCountText(r.Count().m_absolute));
        default:
            return Latin(RelativeText(r.Count(), r.m_presence));
    }
}

// Returns the value behind the text of a column other than the name, for sorting and colouring.
// Presence is not looked at: a figure shown as "-" sorts by whatever its side holds. Column 0 must
// not come here, as it would fall into a default case or a wrong index; callers handle names
// first.
double CCompareListModel::Number(std::size_t row, int column) const {
    auto d = [](auto v) { return static_cast<double>(v); };
    switch (m_table) {
        case Table::Functions: {
            const CLogComparison::CFunctionRow& r = m_comparison->m_functions[row];
            switch (column) {
                case 1:
                    return d(r.m_a.m_calls);
                case 2:
                    return d(r.m_b.m_calls);
                case 3:
                    return d(r.Calls().m_absolute);
                case 4:
                    return d(r.m_a.m_total);
                case 5:
                    return d(r.m_b.m_total);
                case 6:
                    return d(r.Total().m_absolute);
                case 7:
                    return RelativeKey(r.Total());
                case 8:
                    return d(r.m_a.m_average);
                case 9:
                    return d(r.m_b.m_average);
                case 10:
                    return d(r.Average().m_absolute);
                case 11:
                    return d(r.m_a.m_longest);
                case 12:
                    return d(r.m_b.m_longest);
                default:
                    return d(r.Longest().m_absolute);
            }
        }
        case Table::Tables: {
            const CLogComparison::CTableRow& r = m_comparison->m_tables[row];
            if (column == 9) return d(r.Statements().m_absolute);
            if (column == 10) return RelativeKey(r.Statements());
            const CLogComparison::CTableFigures& f = column % 2 == 0 ? r.m_b : r.m_a;
            // The same pairing of columns as in Text, and the order of the four counts must stay
            // the same in both.
            const std::int64_t counts[] = {f.m_selects, f.m_inserts, f.m_updates, f.m_deletes};
            return d(counts[(column - 1) / 2]);
        }
        case Table::Errors:
            break;
    }
    const CLogComparison::CErrorRow& r = m_comparison->m_errors[row];
    switch (column) {
        case 1:
            return d(r.m_a);
        case 2:
            return d(r.m_b);
        case 3:
            return d(r.Count().m_absolute);
        default:
            return RelativeKey(r.Count());
    }
}

// The record is a position in m_records, already translated from the shown row. Roles other than
// display get the bare name or number, not the formatted text.
QVariant CCompareListModel::Cell(int record, int column, int role) const {
    const std::size_t row = m_records[std::size_t(record)];
    if (role == Qt::DisplayRole) return Text(row, column);
    if (column == 0) return FromCp1252(Name(row));
    return Number(row, column);
}

// Adds alignment and colour and leaves the other roles to the base class. The index holds a shown
// row, so it goes through ComparisonRow before Number can use it.
QVariant CCompareListModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::TextAlignmentRole && checkIndex(index, CheckIndexOption::IndexIsValid))
        return index.column() == 0 ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && checkIndex(index, CheckIndexOption::IndexIsValid)) {
        if (!IsChange(index.column())) return {};
        const double n = Number(ComparisonRow(index.row()), index.column());
        // The sign alone decides: a change of -3 calls takes the decrease colour, and 0 returns
        // nothing, which leaves the view's own text colour. A relative change without a base is
        // infinity in Number, so it counts as an increase.
        if (n > 0) return IncreaseColour();
        if (n < 0) return DecreaseColour();
        return {};
    }
    return CListModel::data(index, role);
}

// Works out one key per record before the sort, so that CompareRecords just compares two doubles.
// The keys are indexed by record and hold for this column and this filter result alone.
void CCompareListModel::PrepareSort(int column) {
    const std::size_t n = m_records.size();
    m_numbers.resize(n);
    if (column == 0) {
        // Names ignoring case, ranked once, so the sort compares two numbers.
        std::string bytes;
        // Upper-cased names are joined in one buffer, name i lying between starts[i] and starts[i
        // + 1]. "Ab" and "c" give the bytes "ABC" and the starts 0, 2, 3; the extra entry after
        // the loop closes the last name.
        std::vector<std::uint32_t> starts;
        starts.reserve(n + 1);
        for (std::size_t i = 0; i < n; ++i) {
            starts.push_back(std::uint32_t(bytes.size()));
            for (char c : Name(m_records[i]))
                bytes.push_back(UpperChar(c));
        }
        starts.push_back(std::uint32_t(bytes.size()));
        const std::vector<std::uint32_t> ranks = RankKeys(bytes, starts);
        for (std::size_t i = 0; i < n; ++i)
            m_numbers[i] = double(ranks[i]);
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        m_numbers[i] = Number(m_records[i], column);
}

// Empties the keys, so CompareRecords may not be called again until PrepareSort has run.
void CCompareListModel::SortDone() {
    m_numbers = {};
}

// The column is not needed, since m_numbers already holds the keys of the one being sorted. Equal
// keys give 0, and so do two infinite ones: rows without a relative change tie with each other.
int CCompareListModel::CompareRecords(int a, int b, int /*column*/) const {
    const double x = m_numbers[std::size_t(a)];
    const double y = m_numbers[std::size_t(b)];
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Red and green of the look: dark tones on a light list, light ones on a dark list.
QColor CCompareListModel::IncreaseColour() {
    // Lightness runs from 0 to 255, so below 128 counts as dark. The palette is read on each call,
    // so a changed look takes effect at the next paint.
    const bool dark = QApplication::palette().color(QPalette::Base).lightness() < 128;
    return dark ? QColor(0xff, 0x80, 0x80) : QColor(0xb0, 0x10, 0x10);
}

QColor CCompareListModel::DecreaseColour() {
    const bool dark = QApplication::palette().color(QPalette::Base).lightness() < 128;
    return dark ? QColor(0x70, 0xe0, 0x70) : QColor(0x10, 0x80, 0x20);
}

}  // namespace sondar::gui
