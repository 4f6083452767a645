/*
 * Compares two scopes by collecting the figures of both into common rows and sorting these by how
 * much they grew from A to B. FunctionRows and TableRows find or create a row by name, merge each
 * analysis into the figures of its side and note that side as a bit; Take turns the bits into a
 * Presence. The constructor adds A before B, which decides the spelling of table names. Error
 * counts arrive already totalled and need no merging. The text functions at the end format the
 * changes for display.
 */
#include "analysis/LogComparison.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "text/Cp1252.h"

namespace sondar {
namespace {

using Presence = CLogComparison::Presence;
using Figures = CLogComparison::CFunctionFigures;

// Single bits, so a row seen on both sides collects 3 by or-ing them.
constexpr std::uint8_t kInA = 1;
constexpr std::uint8_t kInB = 2;

// Expects at least one bit, as 0 would come out as Both. Add sets a bit on each row it creates,
// and the error loop skips types with none.
Presence PresenceOf(std::uint8_t sides) {
    if (sides == kInA) return Presence::OnlyA;
    if (sides == kInB) return Presence::OnlyB;
    return Presence::Both;
}

// One function's figures over several analyses: calls and times add up, the
// longest is the longest of any and the shortest the shortest measured (0
// stays "not measured").
void Merge(Figures& into, const CBSFNAnalysis::CBSFN& f) {
    into.m_calls += static_cast<std::int64_t>(f.m_instances.size());
    into.m_total += f.m_total;
    into.m_longest = std::max(into.m_longest, f.m_longest);
    // A plain minimum would let an unmeasured 0 win. Merging 0, 40 and 25 leaves 0, then 40, then
    // 25.
    if (f.m_shortest != 0)
        into.m_shortest =
            into.m_shortest == 0 ? f.m_shortest : std::min(into.m_shortest, f.m_shortest);
}

// The average as the list computes it from one analysis (AverageMicros).
void Finish(Figures& f) {
    // Has to run after the last Merge, since averages cannot be merged themselves: one call of 10
    // and three calls totalling 6 give 16 / 4 = 4, not the mean of 10 and 2.
    f.m_average = f.m_calls == 0 ? 0 : f.m_total / static_cast<std::uint64_t>(f.m_calls);
}

void Merge(CLogComparison::CTableFigures& into, const CSQLAnalysis::CSQLTable& t) {
    into.m_selects += t.m_selects;
    into.m_inserts += t.m_inserts;
    into.m_updates += t.m_updates;
    into.m_deletes += t.m_deletes;
}

// Used once, in the order Reserve, Add for each side, Take. m_rows and m_sides run in parallel,
// and m_byName holds the position in both.
class FunctionRows {
public:
    void Reserve(const ComparisonScope& a, const ComparisonScope& b) {
        // An upper bound: a name found in several analyses is counted each time but gets one row,
        // so the containers do not grow during Add.
        std::size_t n = 0;
        for (const ComparisonScope* scope : {&a, &b})
            for (const CBSFNAnalysis* analysis : scope->m_functions)
                n += analysis->m_functions.size();
        m_byName.reserve(n);
        m_rows.reserve(n);
        m_sides.reserve(n);
    }

    void Add(const ComparisonScope& scope, std::uint8_t side) {
        for (const CBSFNAnalysis* analysis : scope.m_functions) {
            for (const auto& [name, function] : analysis->m_functions) {
                const std::size_t at = Row(name);
                Merge(side == kInA ? m_rows[at].m_a : m_rows[at].m_b, function);
                m_sides[at] |= side;
            }
        }
    }

    std::vector<CLogComparison::CFunctionRow> Take() {
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            Finish(m_rows[i].m_a);
            Finish(m_rows[i].m_b);
            m_rows[i].m_presence = PresenceOf(m_sides[i]);
        }
        // A member is not moved on return by itself; without std::move all the rows would be
        // copied. The object is spent afterwards.
        return std::move(m_rows);
    }

private:
    // The names are views into the analyses' own keys, which outlive this.
    std::size_t Row(std::string_view name) {
        // For a new name the size is the position of the row pushed just below; for a known name
        // the argument is ignored and the old position returned.
        const auto [it, added] = m_byName.try_emplace(name, m_rows.size());
        if (added) {
            CLogComparison::CFunctionRow row;
            row.m_name = std::string(name);
            m_rows.push_back(std::move(row));
            m_sides.push_back(0);
        }
        return it->second;
    }

    std::unordered_map<std::string_view, std::size_t> m_byName;
    std::vector<CLogComparison::CFunctionRow> m_rows;
    std::vector<std::uint8_t> m_sides;
};

// Works like FunctionRows, but its keys are strings of their own, because the upper-case name is a
// temporary that no view could outlast.
class TableRows {
public:
    void Add(const ComparisonScope& scope, std::uint8_t side) {
        for (const CSQLAnalysis* analysis : scope.m_tables) {
            for (const CSQLAnalysis::CSQLTable& table : analysis->m_tables) {
                // Names that differ only in case are one table, as in the analysis.
                const auto [it, added] = m_byName.try_emplace(ToUpper(table.m_name), m_rows.size());
                if (added) {
                    CLogComparison::CTableRow row;
                    row.m_name = table.m_name;
                    m_rows.push_back(std::move(row));
                    m_sides.push_back(0);
                }
                Merge(side == kInA ? m_rows[it->second].m_a : m_rows[it->second].m_b, table);
                m_sides[it->second] |= side;
            }
        }
    }

    std::vector<CLogComparison::CTableRow> Take() {
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            m_rows[i].m_presence = PresenceOf(m_sides[i]);
        return std::move(m_rows);
    }

private:
    std::unordered_map<std::string, std::size_t> m_byName;
    std::vector<CLogComparison::CTableRow> m_rows;
    std::vector<std::uint8_t> m_sides;
};

}  // namespace

// Single precision makes close times equal: 100,000,000 and 100,000,001 microseconds both show as
// 100.000000, so their change is 0. The product is exact because 10^6 is 15625 times a power of
// two and adds just 14 significant bits to the float's 24, well within a double's 53.
std::int64_t ShownMicros(std::uint64_t micros) {
    // The float's 24 significant bits times 10^6 fit a double exactly, so
    // rounding that product to the nearest (ties to even, as printf rounds)
    // gives the six decimals the text shows.
    const double seconds = static_cast<double>(MicrosToSeconds(micros));
    return static_cast<std::int64_t>(std::nearbyint(seconds * 1e6));
}

Change ChangeOf(std::int64_t a, std::int64_t b) {
    Change change;
    change.m_absolute = b - a;
    // From 200 to 300 gives 100 and 0.5. From 0 there is no ratio, and m_hasRelative stays false.
    if (a != 0) {
        change.m_hasRelative = true;
        change.m_relative = static_cast<double>(change.m_absolute) / static_cast<double>(a);
    }
    return change;
}

Change CLogComparison::CFunctionRow::Total() const {
    return ChangeOf(ShownMicros(m_a.m_total), ShownMicros(m_b.m_total));
}

Change CLogComparison::CFunctionRow::Average() const {
    return ChangeOf(ShownMicros(m_a.m_average), ShownMicros(m_b.m_average));
}

Change CLogComparison::CFunctionRow::Longest() const {
    return ChangeOf(ShownMicros(m_a.m_longest), ShownMicros(m_b.m_longest));
}

CLogComparison::CLogComparison(const ComparisonScope& a, const ComparisonScope& b) {
    FunctionRows functions;
    functions.Reserve(a, b);
    functions.Add(a, kInA);
    functions.Add(b, kInB);
    m_functions = functions.Take();
    // Each row's key once, then the rows moved into their order.
    std::vector<std::pair<std::int64_t, std::uint32_t>> keys(m_functions.size());
    for (std::size_t i = 0; i < m_functions.size(); ++i)
        keys[i] = {m_functions[i].Total().m_absolute, static_cast<std::uint32_t>(i)};
    // The comparison reads names from m_functions, so the rows must stay in place until the sort
    // is done. Names are unique here, which makes the order independent of the hash map's
    // iteration order.
    std::sort(keys.begin(), keys.end(), [this](const auto& x, const auto& y) {
        if (x.first != y.first) return x.first > y.first;
        return m_functions[x.second].m_name < m_functions[y.second].m_name;
    });
    std::vector<CFunctionRow> sorted;
    sorted.reserve(m_functions.size());
    // Each index occurs once in keys, so no row is moved from twice.
    for (const auto& key : keys)
        sorted.push_back(std::move(m_functions[key.second]));
    m_functions = std::move(sorted);

    TableRows tables;
    tables.Add(a, kInA);
    tables.Add(b, kInB);
    m_tables = tables.Take();
    std::sort(m_tables.begin(), m_tables.end(), [](const CTableRow& x, const CTableRow& y) {
        const std::int64_t dx = x.Statements().m_absolute;
        const std::int64_t dy = y.Statements().m_absolute;
        if (dx != dy) return dx > dy;
        return x.m_name < y.m_name;
    });

    // t serves both as index into the counts and as enum value, so kErrorTypeCount and the enum
    // must change together.
    for (std::size_t t = 0; t < kErrorTypeCount; ++t) {
        const std::uint8_t sides = (a.m_errors[t] > 0 ? kInA : 0) | (b.m_errors[t] > 0 ? kInB : 0);
        if (sides == 0) continue;
        CErrorRow row;
        row.m_type = static_cast<ErrorType>(t);
        row.m_presence = PresenceOf(sides);
        row.m_a = a.m_errors[t];
        row.m_b = b.m_errors[t];
        m_errors.push_back(row);
    }
    // Rows were pushed in enum order, and a stable sort keeps that order among equal increases;
    // std::sort need not.
    std::stable_sort(m_errors.begin(), m_errors.end(), [](const CErrorRow& x, const CErrorRow& y) {
        return x.Count().m_absolute > y.Count().m_absolute;
    });
}

std::string ChangeSecondsText(std::int64_t micros) {
    // The sign is printed separately because the whole seconds may be 0 and would lose it: -250000
    // splits into 0 and 250000 and gives "-0.250000".
    const char* sign = micros > 0 ? "+" : (micros < 0 ? "-" : "");
    // The magnitude as unsigned: the smallest int64 has no positive counterpart.
    const std::uint64_t magnitude =
        micros < 0 ? 0 - static_cast<std::uint64_t>(micros) : static_cast<std::uint64_t>(micros);
    char text[40];
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%06" PRIu64, sign, magnitude / 1'000'000,
                  magnitude % 1'000'000);
    return text;
}

std::string ChangeCountText(std::int64_t count) {
    char text[32];
    // A negative number brings its own sign, and 0 gets none; "%+" would print "+0".
    std::snprintf(text, sizeof text, count > 0 ? "+%" PRId64 : "%" PRId64, count);
    return text;
}

std::string RelativeText(const Change& change, CLogComparison::Presence presence) {
    // Presence is asked first, as a row missing from A has 0 there and would otherwise end up as
    // "-".
    if (presence == Presence::OnlyB) return "new";
    if (presence == Presence::OnlyA) return "gone";
    if (!change.m_hasRelative) return "-";
    // Just an exact 0 goes without a sign. A change of 1 on 10,000 is 0.01 % and prints as
    // "+0.0%".
    if (change.m_absolute == 0) return "0.0%";
    char text[48];
    std::snprintf(text, sizeof text, "%+.1f%%", change.m_relative * 100.0);
    return text;
}

}  // namespace sondar
