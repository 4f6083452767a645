#pragma once
// Two logs, or one node of each (a process, a thread or a JAS user), side by
// side: business functions matched by name, SQL tables by name ignoring case
// and error entries by error type. Each row holds both sides' figures as the
// analysis lists show them, copied, so a comparison outlives the models.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/BSFNAnalysis.h"
#include "analysis/ErrorType.h"
#include "analysis/SQLAnalysis.h"

namespace sondar {

// What one side covers: the analyses of one node, or of every process (or
// user) of a log together, and its error entries counted by type.
struct ComparisonScope {
    std::vector<const CBSFNAnalysis*> m_functions;
    std::vector<const CSQLAnalysis*> m_tables;
    std::array<std::int64_t, kErrorTypeCount> m_errors{};

    template <class List>
    void CountErrors(const List& errors) {
        for (const CLogDetail* entry : errors)
            ++m_errors[static_cast<std::size_t>(ErrorTypeOf(*entry))];
    }
};

// The microseconds a list's "%08.6f" shows of a time: its single-precision
// seconds to six places, so two times compare as the user reads them.
std::int64_t ShownMicros(std::uint64_t micros);

// From a to b: b - a, and (b - a) / a when a is not 0.
struct Change {
    std::int64_t m_absolute = 0;
    bool m_hasRelative = false;
    double m_relative = 0;  // 1.0 is +100 %
};
Change ChangeOf(std::int64_t a, std::int64_t b);

class CLogComparison {
public:
    enum class Presence : std::uint8_t { Both, OnlyA, OnlyB };

    struct CFunctionFigures {
        std::int64_t m_calls = 0;
        // Microseconds, as the analysis keeps them.
        std::uint64_t m_total = 0;
        std::uint64_t m_shortest = 0;
        std::uint64_t m_longest = 0;
        std::uint64_t m_average = 0;
    };
    struct CFunctionRow {
        std::string m_name;
        Presence m_presence = Presence::Both;
        CFunctionFigures m_a;
        CFunctionFigures m_b;
        Change Calls() const { return ChangeOf(m_a.m_calls, m_b.m_calls); }
        // The times change as shown, in microseconds.
        Change Total() const;
        Change Average() const;
        Change Longest() const;
    };

    struct CTableFigures {
        std::int64_t m_selects = 0;
        std::int64_t m_inserts = 0;
        std::int64_t m_updates = 0;
        std::int64_t m_deletes = 0;
        std::int64_t Statements() const { return m_selects + m_inserts + m_updates + m_deletes; }
    };
    struct CTableRow {
        std::string m_name;  // as side A spells it, or B when A has no such table
        Presence m_presence = Presence::Both;
        CTableFigures m_a;
        CTableFigures m_b;
        Change Statements() const { return ChangeOf(m_a.Statements(), m_b.Statements()); }
    };

    struct CErrorRow {
        ErrorType m_type = ErrorType::Error;
        Presence m_presence = Presence::Both;
        std::int64_t m_a = 0;
        std::int64_t m_b = 0;
        Change Count() const { return ChangeOf(m_a, m_b); }
    };

    CLogComparison() = default;
    CLogComparison(const ComparisonScope& a, const ComparisonScope& b);

    // Largest increase in total time first; equal increases by name.
    std::vector<CFunctionRow> m_functions;
    // Largest increase in statements first; equal increases by name.
    std::vector<CTableRow> m_tables;
    // Largest increase first; equal increases in type order. Types neither side has are left out.
    std::vector<CErrorRow> m_errors;
};

// How the lists print a change: "+1.000000", "-0.250000", "0.000000" for
// microseconds as seconds; "+3", "-1", "0" for a count; "+100.0%", "-50.0%"
// relative to A, "new" for a row only B has, "gone" for one only A has, and
// "-" when A's figure is 0.
std::string ChangeSecondsText(std::int64_t micros);
std::string ChangeCountText(std::int64_t count);
std::string RelativeText(const Change& change, CLogComparison::Presence presence);

}  // namespace sondar
