#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/SQLAnalysis.h"
#include "base/LogDetail.h"
#include "base/TextStore.h"

namespace sondar {
namespace {

constexpr std::uint8_t kSelect = 1, kUpdate = 2, kInsert = 3, kDelete = 4;

class SQLAnalysisTest : public ::testing::Test {
protected:
    const CLogDetail* Statement(std::string_view table, std::uint8_t verb,
                                EntryKind kind = EntryKind::SqlStatement) {
        return Statement(m_arena.Store(table), verb, kind);
    }
    // A statement naming a table stored before: found again by its storage.
    const CLogDetail* Statement(Text table, std::uint8_t verb,
                                EntryKind kind = EntryKind::SqlStatement) {
        CLogDetail& e = m_entries.emplace_back();
        e.m_kind = kind;
        CLogExtra& extra = m_extras.emplace_back();
        extra.m_sqlTable = table;
        e.m_extra = &extra;
        e.m_sqlVerb = verb;
        return &e;
    }
    // name, selects, inserts, updates, deletes
    using Row = std::tuple<std::string, int, int, int, int>;
    static std::vector<Row> Rows(const CSQLAnalysis& a) {
        std::vector<Row> rows;
        for (const auto& t : a.m_tables) {
            rows.emplace_back(t.m_name, t.m_selects, t.m_inserts, t.m_updates, t.m_deletes);
        }
        return rows;
    }

    CSQLAnalysis analysis;
    TextArena m_arena;

private:
    std::deque<CLogDetail> m_entries;
    std::deque<CLogExtra> m_extras;
};

TEST_F(SQLAnalysisTest, CountsEachVerbOnItsTable) {
    analysis.AddEntry(Statement("PRODDTA.F4211", kSelect));
    analysis.AddEntry(Statement("PRODDTA.F4211", kUpdate));
    analysis.AddEntry(Statement("PRODDTA.F4211", kUpdate));
    analysis.AddEntry(Statement("PRODCTL.F0005", kInsert));
    analysis.AddEntry(Statement("PRODDTA.F4211", kInsert));
    analysis.AddEntry(Statement("PRODCTL.F0005", kDelete));
    EXPECT_EQ(Rows(analysis),
              (std::vector<Row>{{"PRODDTA.F4211", 1, 1, 2, 0}, {"PRODCTL.F0005", 0, 1, 0, 1}}));
}

TEST_F(SQLAnalysisTest, TablesMatchIgnoringCaseAndKeepTheFirstSpelling) {
    // Switching tables back and forth must not lose the match of the table hit last.
    analysis.AddEntry(Statement("TableA", kSelect));
    analysis.AddEntry(Statement("TABLEB", kSelect));
    analysis.AddEntry(Statement("tablea", kDelete));
    analysis.AddEntry(Statement("TABLEA", kSelect));
    analysis.AddEntry(Statement("tableb", kUpdate));
    analysis.AddEntry(Statement("f0005\xE9", kSelect));  // e acute
    analysis.AddEntry(Statement("F0005\xC9", kSelect));  // E acute, the same table
    analysis.AddEntry(Statement("TABLEA ", kSelect));    // a blank makes another name
    EXPECT_EQ(Rows(analysis), (std::vector<Row>{{"TableA", 2, 0, 0, 1},
                                                {"TABLEB", 1, 0, 1, 0},
                                                {"f0005\xE9", 2, 0, 0, 0},
                                                {"TABLEA ", 1, 0, 0, 0}}));
}

TEST_F(SQLAnalysisTest, ManyTablesEachStoredSeveralTimesKeepTheirOwnCounts) {
    // Each name stored apart per round and spelled in another case from the
    // second, as readers intern their own copies: every copy finds one record.
    constexpr int kTables = 500;
    const auto lower = [](int i) { return "proddta.f" + std::to_string(4000 + i); };
    const auto upper = [](int i) { return "PRODDTA.F" + std::to_string(4000 + i); };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kTables; ++i) {
            const std::string table = round == 0 ? lower(i) : upper(i);
            analysis.AddEntry(Statement(table, round == 2 ? kDelete : kSelect));
        }
        for (int i = kTables - 1; i >= 0; i -= 3)
            analysis.AddEntry(Statement(round == 0 ? lower(i) : upper(i), kUpdate));
    }
    ASSERT_EQ(analysis.m_tables.size(), static_cast<std::size_t>(kTables));
    for (int i = 0; i < kTables; ++i) {
        const int updates = (kTables - 1 - i) % 3 == 0 ? 3 : 0;
        EXPECT_EQ(Rows(analysis)[i], Row(lower(i), 2, 0, updates, 1)) << i;
    }
}

TEST_F(SQLAnalysisTest, StoredNamesSeenAgainAddToTheirFirstRecord) {
    // Three copies of each of ten names (the second in lower case), as readers
    // intern their own; the very first copy is used again after each new one.
    std::vector<Text> copies;
    for (int copy = 0; copy < 3; ++copy) {
        for (int i = 0; i < 10; ++i) {
            copies.push_back(m_arena.Store((copy == 1 ? "f0" : "F0") + std::to_string(i)));
            analysis.AddEntry(Statement(copies.back(), kSelect));
            analysis.AddEntry(Statement(copies.front(), kDelete));
        }
    }
    for (const Text& copy : copies)
        analysis.AddEntry(Statement(copy, kUpdate));
    for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy)
        analysis.AddEntry(Statement(*copy, kInsert));
    std::vector<Row> expected{{"F00", 3, 3, 3, 30}};
    for (int i = 1; i < 10; ++i)
        expected.emplace_back("F0" + std::to_string(i), 3, 3, 3, 0);
    EXPECT_EQ(Rows(analysis), expected);
}

TEST_F(SQLAnalysisTest, OtherStatementsMakeAnEmptyRowAndOtherKindsNothing) {
    analysis.AddEntry(Statement("", 0));  // ALTER, DROP, CREATE
    analysis.AddEntry(Statement("PRODDTA.F4211", kSelect, EntryKind::SqlEnd));
    analysis.AddEntry(Statement("PRODDTA.F4211", kSelect, EntryKind::Plain));
    analysis.AddEntry(Statement("", 0));
    EXPECT_EQ(Rows(analysis), (std::vector<Row>{{"", 0, 0, 0, 0}}));
    EXPECT_TRUE(analysis.m_longStatements.empty());
}

}  // namespace
}  // namespace sondar
