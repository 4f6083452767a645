/*
 * Writes one finished comparison, either as three text tables or as one JSON object. The two entry
 * points at the end describe both sides first and then go through the same sections in the same
 * order: functions, SQL tables, errors. Rows keep the order in which the comparison holds them,
 * and both forms cut them with Shown, so --top keeps the first rows. For functions and SQL tables,
 * a side without the row is a dash in the text and null in the JSON.
 */
#include "CompareWriter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "PaneText.h"
#include "TextInput.h"
#include "TextTable.h"

namespace sondar::cli {
namespace {

using Align = TextTable::Align;
using Presence = CLogComparison::Presence;

const std::string kIndent = "  ";
const std::string kPlusMinus = " \xB1";  // Windows-1252, as every cell

// The number of rows to print out of n; --all overrides --top. With top at 10, 25 rows give 10 and
// 4 rows give 4; with --all, 25 give 25.
std::size_t Shown(std::size_t n, const CliOptions& options) {
    return options.all ? n : std::min(n, options.top);
}

// A row with Both is present on either side, hence the test against the opposite value.
bool HasA(Presence p) {
    return p != Presence::OnlyB;
}
bool HasB(Presence p) {
    return p != Presence::OnlyA;
}

// A side's cell, or "-" where that side has no such row.
std::string Cell(bool present, const std::string& text) {
    return present ? text : "-";
}

// The heading of a section, with counts over all its rows and not just those printed. Twelve rows,
// three only in A and two only in B, give "12 (3 only in A, 2 only in B)"; the other seven are on
// both sides. Row needs an m_presence.
template <class Row>
std::string Title(const char* what, const std::vector<Row>& rows) {
    if (rows.empty()) return std::string(what) + ": none";
    std::size_t onlyA = 0;
    std::size_t onlyB = 0;
    for (const Row& row : rows) {
        onlyA += row.m_presence == Presence::OnlyA;
        onlyB += row.m_presence == Presence::OnlyB;
    }
    return std::string(what) + ": " + std::to_string(rows.size()) + " (" + std::to_string(onlyA) +
           " only in A, " + std::to_string(onlyB) + " only in B)";
}

// Takes the full count and says how many rows the cut dropped: 25 rows with top 10 print "15
// more". When nothing was dropped it prints nothing, and since Shown is at most n the subtraction
// cannot wrap.
void LeftOut(std::size_t n, const CliOptions& options, Output& out) {
    const std::size_t shown = Shown(n, options);
    if (shown < n)
        out.Format("%s... %zu more (--all shows every row)\n", kIndent.c_str(), n - shown);
}

void Functions(const CLogComparison& c, const CliOptions& options, Output& out) {
    out.Append("\n");
    out.Append(Title("Business functions by increase in total time", c.m_functions));
    out.Append("\n");
    if (c.m_functions.empty()) return;
    // The cells of AddRow below follow these 14 columns in order, so a column added here needs its
    // cell at the same place there.
    TextTable table({{"Business Function"},
                     {"Calls A", Align::Right},
                     {"Calls B", Align::Right},
                     {"Calls" + kPlusMinus, Align::Right},
                     {"Total A", Align::Right},
                     {"Total B", Align::Right},
                     {"Total" + kPlusMinus, Align::Right},
                     {"Total %", Align::Right},
                     {"Average A", Align::Right},
                     {"Average B", Align::Right},
                     {"Average" + kPlusMinus, Align::Right},
                     {"Longest A", Align::Right},
                     {"Longest B", Align::Right},
                     {"Longest" + kPlusMinus, Align::Right}});
    for (std::size_t i = 0; i < Shown(c.m_functions.size(), options); ++i) {
        const CLogComparison::CFunctionRow& r = c.m_functions[i];
        const bool a = HasA(r.m_presence);
        const bool b = HasB(r.m_presence);
        // The change cells do not go through Cell, so they are filled even where one side shows a
        // dash. RelativeText is given the presence as well as the change.
        table.AddRow(
            {r.m_name, Cell(a, std::to_string(r.m_a.m_calls)),
             Cell(b, std::to_string(r.m_b.m_calls)), ChangeCountText(r.Calls().m_absolute),
             Cell(a, SecondsText(r.m_a.m_total)), Cell(b, SecondsText(r.m_b.m_total)),
             ChangeSecondsText(r.Total().m_absolute), RelativeText(r.Total(), r.m_presence),
             Cell(a, SecondsText(r.m_a.m_average)), Cell(b, SecondsText(r.m_b.m_average)),
             ChangeSecondsText(r.Average().m_absolute), Cell(a, SecondsText(r.m_a.m_longest)),
             Cell(b, SecondsText(r.m_b.m_longest)), ChangeSecondsText(r.Longest().m_absolute)});
    }
    table.Write(out, kIndent);
    LeftOut(c.m_functions.size(), options, out);
}

// Each kind of statement has a column per side, but the text gives a change only for all kinds
// together; the JSON has one for each kind too.
void Tables(const CLogComparison& c, const CliOptions& options, Output& out) {
    out.Append("\n");
    out.Append(Title("SQL tables by increase in statements", c.m_tables));
    out.Append("\n");
    if (c.m_tables.empty()) return;
    TextTable table({{"Table"},
                     {"Selects A", Align::Right},
                     {"Selects B", Align::Right},
                     {"Inserts A", Align::Right},
                     {"Inserts B", Align::Right},
                     {"Updates A", Align::Right},
                     {"Updates B", Align::Right},
                     {"Deletes A", Align::Right},
                     {"Deletes B", Align::Right},
                     {"Statements" + kPlusMinus, Align::Right},
                     {"Statements %", Align::Right}});
    for (std::size_t i = 0; i < Shown(c.m_tables.size(), options); ++i) {
        const CLogComparison::CTableRow& r = c.m_tables[i];
        const bool a = HasA(r.m_presence);
        const bool b = HasB(r.m_presence);
        table.AddRow(
            {r.m_name, Cell(a, std::to_string(r.m_a.m_selects)),
             Cell(b, std::to_string(r.m_b.m_selects)), Cell(a, std::to_string(r.m_a.m_inserts)),
             Cell(b, std::to_string(r.m_b.m_inserts)), Cell(a, std::to_string(r.m_a.m_updates)),
             Cell(b, std::to_string(r.m_b.m_updates)), Cell(a, std::to_string(r.m_a.m_deletes)),
             Cell(b, std::to_string(r.m_b.m_deletes)), ChangeCountText(r.Statements().m_absolute),
             RelativeText(r.Statements(), r.m_presence)});
    }
    table.Write(out, kIndent);
    LeftOut(c.m_tables.size(), options, out);
}

// Unlike in the other two tables, the counts of A and B are printed as they are, without a dash
// where the presence names one side only.
void Errors(const CLogComparison& c, const CliOptions& options, Output& out) {
    out.Append("\n");
    out.Append(Title("Errors and warnings by increase", c.m_errors));
    out.Append("\n");
    if (c.m_errors.empty()) return;
    // substr(1) drops the blank that parts the sign from a word before it, as here the sign is the
    // whole heading.
    TextTable table({{"Error Type"},
                     {"A", Align::Right},
                     {"B", Align::Right},
                     {kPlusMinus.substr(1), Align::Right},
                     {"%", Align::Right}});
    for (std::size_t i = 0; i < Shown(c.m_errors.size(), options); ++i) {
        const CLogComparison::CErrorRow& r = c.m_errors[i];
        table.AddRow({std::string(ErrorTypeName(r.m_type)), std::to_string(r.m_a),
                      std::to_string(r.m_b), ChangeCountText(r.Count().m_absolute),
                      RelativeText(r.Count(), r.m_presence)});
    }
    table.Write(out, kIndent);
    LeftOut(c.m_errors.size(), options, out);
}

// name is the label with its colon and blank. The path, already made UTF-8, goes out by Append,
// the node's text by AppendText; keep the two apart.
void Side(const char* name, const ComparedLog& side, Output& out) {
    out.Append(name);
    out.Append(PathAsUtf8(side.path));
    out.Append(" (");
    out.AppendText(NodeText(side.node));
    out.Append(")\n");
}

// The words go into the JSON as they are, so programs that read it depend on them; a and b are
// also the keys of the two sides.
const char* PresenceName(Presence p) {
    switch (p) {
        case Presence::OnlyA:
            return "a";
        case Presence::OnlyB:
            return "b";
        case Presence::Both:
            break;
    }
    return "both";
}

// Writes two fields, so both keys must differ from any other in the object that is open. The
// relative key is written even without a value, as null, so that rows have the same fields.
void JsonChange(JsonWriter& json, const char* key, const char* relativeKey, const Change& change) {
    json.Field(key, change.m_absolute);
    json.Key(relativeKey);
    if (change.m_hasRelative) {
        json.Float(static_cast<float>(change.m_relative));
    } else {
        json.Null();
    }
}

void JsonSide(JsonWriter& json, const char* key, const ComparedLog& side) {
    json.Break();
    json.Key(key);
    json.BeginObject();
    json.Key("path");
    json.Utf8(PathAsUtf8(side.path));
    json.Key("node");
    json.BeginObject();
    // Only the fields that name the node are written: a thread needs its pid beside its tid, a log
    // nothing beyond its kind. For a node made from a --pid-a or --pid-b option it is the Process
    // case.
    switch (side.node.m_kind) {
        case ComparedNode::Kind::Log:
            json.Field("kind", std::string_view("log"));
            break;
        case ComparedNode::Kind::Process:
            json.Field("kind", std::string_view("process"));
            json.Field("pid", side.node.m_pid);
            break;
        case ComparedNode::Kind::Thread:
            json.Field("kind", std::string_view("thread"));
            json.Field("pid", side.node.m_pid);
            json.Field("tid", side.node.m_tid);
            break;
        case ComparedNode::Kind::User:
            json.Field("kind", std::string_view("user"));
            json.Field("user", std::string_view(side.node.m_user));
            break;
    }
    json.EndObject();
    json.EndObject();
}

// Writes one side's figures under key. The key goes out before the test, so it is there even when
// its value is null. The type of the last argument picks between this and the overload for table
// figures.
void JsonFigures(JsonWriter& json, const char* key, bool present,
                 const CLogComparison::CFunctionFigures& f) {
    json.Key(key);
    if (!present) {
        json.Null();
        return;
    }
    // The times as the text prints them, the figures the change is made from,
    // so that b minus a is the change on every row.
    json.BeginObject();
    json.Field("calls", f.m_calls);
    json.Field("total", ShownMicros(f.m_total));
    json.Field("shortest", ShownMicros(f.m_shortest));
    json.Field("longest", ShownMicros(f.m_longest));
    json.Field("average", ShownMicros(f.m_average));
    json.EndObject();
}

void JsonFigures(JsonWriter& json, const char* key, bool present,
                 const CLogComparison::CTableFigures& t) {
    json.Key(key);
    if (!present) {
        json.Null();
        return;
    }
    json.BeginObject();
    json.Field("selects", t.m_selects);
    json.Field("inserts", t.m_inserts);
    json.Field("updates", t.m_updates);
    json.Field("deletes", t.m_deletes);
    json.Field("statements", t.Statements());
    json.EndObject();
}

// A section of the JSON: its rows before the cut, and each shown row as an
// object whose fields `row` writes.
template <class Row, class WriteRow>
void JsonSection(JsonWriter& json, const char* key, const std::vector<Row>& rows,
                 const CliOptions& options, WriteRow row) {
    json.Break();
    json.Key(key);
    json.BeginObject();
    // With 25 rows and top 10, count is 25 while rows holds 10, which is how a reader can tell
    // that rows were cut.
    json.Field("count", rows.size());
    json.Key("rows");
    json.BeginArray();
    for (std::size_t i = 0; i < Shown(rows.size(), options); ++i) {
        json.Break();
        json.BeginObject();
        // row runs inside an open object: it writes fields and must close whatever it opens, or
        // the EndObject below would close the wrong one.
        row(rows[i]);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

void JsonFunctions(JsonWriter& json, const CLogComparison& c, const CliOptions& options) {
    JsonSection(json, "functions", c.m_functions, options,
                [&json](const CLogComparison::CFunctionRow& r) {
                    json.Field("name", std::string_view(r.m_name));
                    json.Field("presence", std::string_view(PresenceName(r.m_presence)));
                    JsonFigures(json, "a", HasA(r.m_presence), r.m_a);
                    JsonFigures(json, "b", HasB(r.m_presence), r.m_b);
                    // The shortest time is among the figures of each side but gets no change here.
                    json.Key("change");
                    json.BeginObject();
                    JsonChange(json, "calls", "callsRelative", r.Calls());
                    JsonChange(json, "total", "totalRelative", r.Total());
                    JsonChange(json, "average", "averageRelative", r.Average());
                    JsonChange(json, "longest", "longestRelative", r.Longest());
                    json.EndObject();
                });
}

void JsonTables(JsonWriter& json, const CLogComparison& c, const CliOptions& options) {
    JsonSection(json, "tables", c.m_tables, options, [&json](const CLogComparison::CTableRow& r) {
        json.Field("name", std::string_view(r.m_name));
        json.Field("presence", std::string_view(PresenceName(r.m_presence)));
        JsonFigures(json, "a", HasA(r.m_presence), r.m_a);
        JsonFigures(json, "b", HasB(r.m_presence), r.m_b);
        json.Key("change");
        json.BeginObject();
        // B minus A, so 3 selects in A and 5 in B give 2. The counts of both sides are used even
        // on a row where one side was written as null. Only the sum of the kinds, below, has a
        // relative value too.
        json.Field("selects", r.m_b.m_selects - r.m_a.m_selects);
        json.Field("inserts", r.m_b.m_inserts - r.m_a.m_inserts);
        json.Field("updates", r.m_b.m_updates - r.m_a.m_updates);
        json.Field("deletes", r.m_b.m_deletes - r.m_a.m_deletes);
        JsonChange(json, "statements", "statementsRelative", r.Statements());
        json.EndObject();
    });
}

void JsonErrors(JsonWriter& json, const CLogComparison& c, const CliOptions& options) {
    JsonSection(json, "errors", c.m_errors, options, [&json](const CLogComparison::CErrorRow& r) {
        json.Field("type", ErrorTypeName(r.m_type));
        json.Field("presence", std::string_view(PresenceName(r.m_presence)));
        json.Field("a", r.m_a);
        json.Field("b", r.m_b);
        // Here change is a number, not an object as in the other two sections, with relative
        // beside it.
        JsonChange(json, "change", "relative", r.Count());
    });
}

}  // namespace

// The sides come first, since the headings of the tables speak only of A and B.
void WriteComparisonText(const CLogComparison& comparison, const ComparedLog& a,
                         const ComparedLog& b, const CliOptions& options, Output& out) {
    Side("A: ", a, out);
    Side("B: ", b, out);
    Functions(comparison, options, out);
    Tables(comparison, options, out);
    Errors(comparison, options, out);
}

// The object opened here is the whole document, so json must not have been written to before.
void WriteComparisonJson(const CLogComparison& comparison, const ComparedLog& a,
                         const ComparedLog& b, const CliOptions& options, JsonWriter& json) {
    json.BeginObject();
    JsonSide(json, "a", a);
    JsonSide(json, "b", b);
    JsonFunctions(json, comparison, options);
    JsonTables(json, comparison, options);
    JsonErrors(json, comparison, options);
    json.Break();
    json.EndObject();
    // Comes once, after the outermost object is closed; the caller still has to flush the output
    // under the writer.
    json.Finish();
}

}  // namespace sondar::cli
