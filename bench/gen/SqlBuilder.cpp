/*
 * Composes random SQL text from the vocabulary's tables, all of it drawn from one generator passed
 * by reference. MakeStatement picks a table and a verb, then hands an empty statement to the
 * helper for that verb, which appends to its text piece by piece. Literals and markers share one
 * path, AppendValue, so the marker list grows in the order the question marks appear.
 * MakeLongStatement draws a starting table and derives the rest of its join from it. Each draw
 * moves the generator on, so adding, removing or reordering one changes everything generated after
 * it for the same seed.
 */
#include "SqlBuilder.h"

#include <array>

#include "LogWriter.h"

namespace sondar::gen {
namespace {

using namespace std::string_view_literals;

// Names stand without the table prefix, as in Table::keys and Table::columns. A column absent from
// this list is treated as a string, and its literal is quoted.
constexpr std::array kNumericColumns = {
    "DOCO"sv, "LNID"sv, "ITM"sv,  "AN8"sv,  "UKID"sv, "JOBS"sv, "CTID"sv, "ANUM"sv, "DOC"sv,
    "UPMJ"sv, "TRDJ"sv, "TDAY"sv, "UORG"sv, "UPRC"sv, "AEXP"sv, "PQOH"sv, "SHAN"sv, "EFTJ"sv,
    "N001"sv, "TRQT"sv, "AA"sv,   "DGJ"sv,  "AG"sv,   "DDJ"sv,  "CRR"sv,  "OTOT"sv, "HCOM"sv,
};

bool IsNumeric(std::string_view column) {
    for (auto c : kNumericColumns)
        if (c == column) return true;
    return false;
}

SqlValue ValueFor(Rng& rng, std::string_view column) {
    SqlValue v;
    v.number = IsNumeric(column);
    if (v.number) {
        // The five columns tested here get 118001 to 118365, LNID gets a multiple of 1000 from
        // 1000 to 40000, and the other numeric columns get 1 to 999999.
        if (column == "UPMJ" || column == "TRDJ" || column == "DGJ" || column == "DDJ" ||
            column == "EFTJ")
            v.text = std::to_string(118000 + rng.Between(1, 365));
        else if (column == "LNID")
            v.text = std::to_string(rng.Between(1, 40) * 1000);
        else
            v.text = std::to_string(rng.Between(1, 999999));
    } else if (column == "KCOO" || column == "CO" || column == "KCO") {
        v.text = rng.Percent(70) ? "00001" : "00200";
    } else if (column == "DCTO" || column == "DCT") {
        static constexpr std::array kTypes = {"SO"sv, "OP"sv, "SQ"sv, "RI"sv, "PV"sv};
        // The element type is spelled out because it cannot be deduced from a std::array; Words()
        // below already returns a span, so Pick needs no help there.
        v.text = rng.Pick<std::string_view>(kTypes);
    } else if (column == "MCU") {
        // Both values are padded on the left with blanks to the same width, and the blanks stay
        // inside the quotes.
        v.text = rng.Percent(50) ? "          M30" : "         1001";
    } else {
        v.text = rng.Pick(Words());
    }
    return v;
}

// Appends a value as the kernel writes it, or a marker.
void AppendValue(std::string& out, SqlStatement& s, const SqlValue& v, bool withMarkers) {
    // The value is stored at the moment its question mark is written, which keeps s.markers in
    // step with the text. Callers must therefore append values strictly from left to right.
    if (withMarkers) {
        out += '?';
        s.markers.push_back(v);
    } else if (v.number) {
        out += v.text;
        // Numbers are drawn as whole numbers and get six zero decimals only as literals: 4220
        // becomes 4220.000000 in the text, but stays 4220 in the marker list.
        out += ".000000";
    } else {
        out += '\'';
        out += v.text;
        out += '\'';
    }
}

void AppendColumn(std::string& out, const Table& t, std::string_view column) {
    out += t.prefix;
    out += column;
}

// "( SDKCOO = '00001' AND SDDOCO = 4220.000000 )" over the first n keys.
void AppendWhere(Rng& rng, std::string& out, SqlStatement& s, const Table& t, bool withMarkers,
                 std::string_view alias = {}) {
    // Takes a leading run of the keys, never a gap: with three keys and n = 2, the first two are
    // used. The table needs at least one key, since Between(1, 0) would end in a modulo by zero.
    const auto n = static_cast<std::size_t>(rng.Between(1, static_cast<int>(t.keys.size())));
    out += " WHERE  ( ";
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) out += " AND ";
        if (!alias.empty()) {
            out += alias;
            out += '.';
        }
        AppendColumn(out, t, t.keys[i]);
        out += " = ";
        AppendValue(out, s, ValueFor(rng, t.keys[i]), withMarkers);
    }
    // Select's join branch removes this closing parenthesis again to add a condition, so the text
    // must go on ending in a blank and one parenthesis.
    out += " )";
}

void AppendColumnList(Rng& rng, std::string& out, const Table& t, std::string_view alias = {}) {
    // At least two columns are listed, so a table must have two or more; with one, Between(2, 1)
    // would end in a modulo by zero.
    const auto n = static_cast<std::size_t>(rng.Between(2, static_cast<int>(t.columns.size())));
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) out += ", ";
        if (!alias.empty()) {
            out += alias;
            out += '.';
        }
        AppendColumn(out, t, t.columns[i]);
    }
}

void Select(Rng& rng, SqlStatement& s, const Table& t, bool withMarkers) {
    std::string& out = s.text;
    // Of ten shapes, 0 to 4 select every column, 5 to 7 list some columns and 8 to 9 join two
    // tables: 50, 30 and 20 percent.
    const int shape = rng.Between(0, 9);
    if (shape < 5) {
        AppendF(out, "SELECT  *  FROM %.*s.%.*s", static_cast<int>(t.schema.size()),
                t.schema.data(), static_cast<int>(t.name.size()), t.name.data());
        AppendWhere(rng, out, s, t, withMarkers);
    } else if (shape < 8) {
        out += "SELECT ";
        AppendColumnList(rng, out, t);
        AppendF(out, " FROM %.*s.%.*s", static_cast<int>(t.schema.size()), t.schema.data(),
                static_cast<int>(t.name.size()), t.name.data());
        AppendWhere(rng, out, s, t, withMarkers);
        if (rng.Percent(50)) {
            out += "  ORDER BY ";
            AppendColumn(out, t, t.keys[0]);
            out += " ASC";
        }
    } else {
        // A business view: two tables joined on their first key.
        const Table& u = rng.Pick(Tables());
        // The second table is drawn independently and may be the same as the first; the aliases T0
        // and T1 keep the column references apart even then.
        out += "SELECT ";
        AppendColumnList(rng, out, t, "T0");
        out += ", ";
        AppendColumnList(rng, out, u, "T1");
        AppendF(out, " FROM %.*s.%.*s T0, %.*s.%.*s T1", static_cast<int>(t.schema.size()),
                t.schema.data(), static_cast<int>(t.name.size()), t.name.data(),
                static_cast<int>(u.schema.size()), u.schema.data(), static_cast<int>(u.name.size()),
                u.name.data());
        AppendWhere(rng, out, s, t, withMarkers, "T0");
        // Reopens the WHERE that AppendWhere closed: dropping the parenthesis leaves the blank
        // before it, so the join condition follows directly and the parenthesis is written again
        // after it. The join compares two columns and adds no marker.
        out.pop_back();
        out += "AND T0.";
        AppendColumn(out, t, t.keys[0]);
        out += " = T1.";
        AppendColumn(out, u, u.keys[0]);
        out += " )";
    }
}

void Update(Rng& rng, SqlStatement& s, const Table& t, bool withMarkers) {
    std::string& out = s.text;
    AppendF(out, "UPDATE %.*s.%.*s SET ", static_cast<int>(t.schema.size()), t.schema.data(),
            static_cast<int>(t.name.size()), t.name.data());
    const auto n = static_cast<std::size_t>(rng.Between(1, 3));
    // The second test caps the assignments for a table with fewer columns than the one to three
    // drawn.
    for (std::size_t i = 0; i < n && i < t.columns.size(); ++i) {
        if (i > 0) out += ", ";
        AppendColumn(out, t, t.columns[i]);
        out += " = ";
        AppendValue(out, s, ValueFor(rng, t.columns[i]), withMarkers);
    }
    // Comes after the SET list, so in a marker statement the assigned values precede the key
    // values.
    AppendWhere(rng, out, s, t, withMarkers);
}

void Insert(Rng& rng, SqlStatement& s, const Table& t, bool withMarkers) {
    std::string& out = s.text;
    AppendF(out, "INSERT INTO %.*s.%.*s (", static_cast<int>(t.schema.size()), t.schema.data(),
            static_cast<int>(t.name.size()), t.name.data());
    // All keys go in, followed by the first one or more of the further columns.
    std::vector<std::string_view> cols(t.keys.begin(), t.keys.end());
    const auto extra = static_cast<std::size_t>(rng.Between(1, static_cast<int>(t.columns.size())));
    cols.insert(cols.end(), t.columns.begin(), t.columns.begin() + static_cast<long>(extra));
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (i > 0) out += ", ";
        AppendColumn(out, t, cols[i]);
    }
    out += ")  VALUES (";
    // Runs over the same list in the same order as the loop above, so each value lines up with its
    // column.
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (i > 0) out += ", ";
        AppendValue(out, s, ValueFor(rng, cols[i]), withMarkers);
    }
    out += ')';
}

void Delete(Rng& rng, SqlStatement& s, const Table& t, bool withMarkers) {
    AppendF(s.text, "DELETE FROM %.*s.%.*s", static_cast<int>(t.schema.size()), t.schema.data(),
            static_cast<int>(t.name.size()), t.name.data());
    AppendWhere(rng, s.text, s, t, withMarkers);
}

void AppendAllColumns(std::string& out, const Table& t, std::string_view alias) {
    const auto add = [&](std::string_view column) {
        // A blank at the end means the text still stands at "SELECT ", so no comma is due. After a
        // column name it is, which also puts the comma between two tables' lists over successive
        // calls. The text must not be empty, because its last character is read.
        if (out.back() != ' ') out += ", ";
        out += alias;
        out += '.';
        AppendColumn(out, t, column);
    };
    for (auto c : t.keys)
        add(c);
    for (auto c : t.columns)
        add(c);
}

}  // namespace

SqlStatement MakeLongStatement(Rng& rng) {
    SqlStatement s;
    // A log's business views are few and fixed: the first table names the view.
    const auto all = Tables();
    const auto first = rng.Below(static_cast<std::uint32_t>(all.size()));
    // The whole view follows from this one draw: first = 4 gives 2 + 4 % 3 = 3 tables, at indexes
    // 4, 11 and 18, each wrapped to the size of the list. Later draws only choose the key values.
    const std::size_t count = 2 + first % 3;
    std::vector<const Table*> tables;
    for (std::size_t i = 0; i < count; ++i)
        tables.push_back(&all[(first + i * 7) % all.size()]);
    s.table = tables[0];
    std::string& out = s.text;
    out += "SELECT ";
    for (std::size_t i = 0; i < count; ++i)
        AppendAllColumns(out, *tables[i], "T" + std::to_string(i));
    out += " FROM ";
    for (std::size_t i = 0; i < count; ++i) {
        const Table& t = *tables[i];
        AppendF(out, "%s%.*s.%.*s T%zu", i > 0 ? ", " : "", static_cast<int>(t.schema.size()),
                t.schema.data(), static_cast<int>(t.name.size()), t.name.data(), i);
    }
    const Table& t = *tables[0];
    out += " WHERE  ( ";
    for (std::size_t i = 0; i < t.keys.size(); ++i) {
        if (i > 0) out += " AND ";
        out += "T0.";
        AppendColumn(out, t, t.keys[i]);
        out += " = ";
        AppendValue(out, s, ValueFor(rng, t.keys[i]), false);
    }
    // Each further table is tied to T0, not to its neighbour, by the first key of both.
    for (std::size_t i = 1; i < count; ++i) {
        AppendF(out, " AND T0.");
        AppendColumn(out, t, t.keys[0]);
        AppendF(out, " = T%zu.", i);
        AppendColumn(out, *tables[i], tables[i]->keys[0]);
    }
    out += " )  ORDER BY T0.";
    AppendColumn(out, t, t.keys[0]);
    out += " ASC";
    return s;
}

SqlStatement MakeStatement(Rng& rng, bool withMarkers) {
    SqlStatement s;
    const Table& t = rng.Pick(Tables());
    // Points into the vocabulary's own list rather than at a copy, so that list must outlive the
    // statement.
    s.table = &t;
    // Shares in a hundred: 70 SELECT, 12 UPDATE (70 to 81), 12 INSERT (82 to 93) and 6 DELETE (94
    // to 99).
    const int verb = rng.Between(0, 99);
    if (verb < 70)
        Select(rng, s, t, withMarkers);
    else if (verb < 82)
        Update(rng, s, t, withMarkers);
    else if (verb < 94)
        Insert(rng, s, t, withMarkers);
    else
        Delete(rng, s, t, withMarkers);
    return s;
}

}  // namespace sondar::gen
