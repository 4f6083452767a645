/*
 * Loads logs, mostly fixtures, and checks what CLogComparison makes of them. ScopeOf picks a whole
 * log or one process, thread or user out of a model, and two such scopes, A first and B second, go
 * into a comparison. Helpers turn its functions, tables and errors into text rows in the order
 * given, so one expected list checks names, figures and sorting together. Other tests cover the
 * wording of refusals and the rounding of shown times.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "analysis/LogComparison.h"
#include "load/LoadLog.h"
#include "model/CompareScope.h"

namespace sondar {
namespace {

using Presence = CLogComparison::Presence;

// A failed load is recorded with EXPECT because gtest's ASSERT macros need a function returning
// void. The test therefore runs on, and the first message, with path and error, is the one to
// read.
std::unique_ptr<CLogModel> Load(const std::string& path) {
    LoadOutcome outcome = LoadLog(path, LoadOptions{});
    EXPECT_EQ(outcome.result, LoadResult::Loaded) << path << ": " << outcome.error;
    // A member of a local is not moved implicitly on return, and a unique_ptr cannot be copied, so
    // the move has to be spelled out.
    return std::move(outcome.model);
}

std::unique_ptr<CLogModel> LoadFixture(const std::string& name) {
    return Load(std::string(SONDAR_FIXTURES) + "/" + name);
}

// The default node stands for the whole log; a node with a kind and its ids or user narrows the
// scope.
ComparisonScope Scope(const CLogModel& model, const ComparedNode& node = {}) {
    ComparisonScope scope;
    std::string error;
    EXPECT_TRUE(ScopeOf(model, node, scope, error)) << error;
    return scope;
}

ComparedNode Process(std::uint32_t pid) {
    ComparedNode node;
    node.m_kind = ComparedNode::Kind::Process;
    node.m_pid = pid;
    return node;
}

// One function row as "name presence calls total shortest longest average" for both sides.
std::string Text(const CLogComparison::CFunctionRow& r) {
    auto side = [](const CLogComparison::CFunctionFigures& f) {
        return std::to_string(f.m_calls) + "/" + std::to_string(f.m_total) + "/" +
               std::to_string(f.m_shortest) + "/" + std::to_string(f.m_longest) + "/" +
               std::to_string(f.m_average);
    };
    // Presence goes in as its number, so reordering the enumerators breaks the expected rows even
    // if the comparison still works.
    return r.m_name + " " + std::to_string(int(r.m_presence)) + " " + side(r.m_a) + " " +
           side(r.m_b);
}

// Rows keep the comparison's own order; sorting them here would hide a change in its ordering.
std::vector<std::string> Functions(const CLogComparison& c) {
    std::vector<std::string> rows;
    for (const auto& r : c.m_functions)
        rows.push_back(Text(r));
    return rows;
}

// Counts read selects,inserts,updates, A before B: "PRODDTA.F4211 1 0,0,1 0,0,0" is one update in
// A and nothing in B.
std::vector<std::string> Tables(const CLogComparison& c) {
    std::vector<std::string> rows;
    for (const auto& r : c.m_tables)
        rows.push_back(r.m_name + " " + std::to_string(int(r.m_presence)) + " " +
                       std::to_string(r.m_a.m_selects) + "," + std::to_string(r.m_a.m_inserts) +
                       "," + std::to_string(r.m_a.m_updates) + " " +
                       std::to_string(r.m_b.m_selects) + "," + std::to_string(r.m_b.m_inserts) +
                       "," + std::to_string(r.m_b.m_updates));
    return rows;
}

// These rows leave the presence out, so a test that cares about it must look at m_presence itself.
std::vector<std::string> Errors(const CLogComparison& c) {
    std::vector<std::string> rows;
    for (const auto& r : c.m_errors)
        rows.push_back(std::string(ErrorTypeName(r.m_type)) + " " + std::to_string(r.m_a) + " " +
                       std::to_string(r.m_b));
    return rows;
}

// Presence: 0 both, 1 only in A, 2 only in B.
TEST(LogComparisonTest, WholeLogsMatchFunctionsTablesAndErrorTypes) {
    const auto before = LoadFixture("compare/before.log");
    const auto after = LoadFixture("compare/after.log");
    const CLogComparison c(Scope(*before), Scope(*after));

    // SlowCheck takes twice as long; Steady is spread over two processes in A
    // and two threads in B and adds up the same; Retired is gone, Fresh is new.
    EXPECT_EQ(Functions(c), (std::vector<std::string>{
                                "SlowCheck 0 1/1000000/1000000/1000000/1000000 "
                                "1/2000000/2000000/2000000/2000000",
                                "Fresh 2 0/0/0/0/0 1/300000/300000/300000/300000",
                                "Steady 0 2/750000/250000/500000/375000 "
                                "2/750000/250000/500000/375000",
                                "Retired 1 1/200000/200000/200000/200000 0/0/0/0/0",
                            }));
    // The indexes below rely on the order just checked, from the largest rise in total time to the
    // largest fall: +1000000, +300000, 0, -200000.
    const auto& slow = c.m_functions[0];
    EXPECT_EQ(slow.Total().m_absolute, 1'000'000);
    ASSERT_TRUE(slow.Total().m_hasRelative);
    // (2000000 - 1000000) / 1000000 = 1.0: the relative change is a fraction of A's figure, not a
    // percentage.
    EXPECT_DOUBLE_EQ(slow.Total().m_relative, 1.0);
    EXPECT_FALSE(c.m_functions[1].Total().m_hasRelative);  // nothing to compare a new one with
    // Unlike Fresh, Retired has a figure in A to be measured against: (0 - 200000) / 200000 =
    // -1.0.
    EXPECT_EQ(c.m_functions[3].Total().m_relative, -1.0);

    // "proddta.f0101" of A's second process is the table A first spelled "PRODDTA.F0101".
    EXPECT_EQ(Tables(c), (std::vector<std::string>{"PRODDTA.F0911 2 0,0,0 0,1,0",
                                                   "PRODDTA.F0101 0 3,0,0 3,0,0",
                                                   "PRODDTA.F4211 1 0,0,1 0,0,0"}));
    EXPECT_EQ(c.m_tables[0].Statements().m_absolute, 1);

    EXPECT_EQ(Errors(c),
              (std::vector<std::string>{"BSFN Error 0 1", "GBR Error 0 1", "BSFN Warning 1 0"}));
    EXPECT_EQ(c.m_errors[2].m_presence, Presence::OnlyA);
}

TEST(LogComparisonTest, ALogAgainstItselfChangesNothing) {
    for (const char* name : {"compare/before.log", "jas-two-users.log"}) {
        const auto a = LoadFixture(name);
        // Loaded a second time rather than reused, so the rows have to match by content and not
        // because both sides share one model.
        const auto b = LoadFixture(name);
        const CLogComparison c(Scope(*a), Scope(*b));
        // Without these checks the loops below would pass on empty lists and prove nothing.
        EXPECT_FALSE(c.m_functions.empty()) << name;
        EXPECT_FALSE(c.m_tables.empty()) << name;
        EXPECT_FALSE(c.m_errors.empty()) << name;
        for (const auto& r : c.m_functions) {
            EXPECT_EQ(r.m_presence, Presence::Both);
            for (const Change& change : {r.Calls(), r.Total(), r.Average(), r.Longest()}) {
                EXPECT_EQ(change.m_absolute, 0) << r.m_name;
                EXPECT_EQ(change.m_relative, 0.0) << r.m_name;
            }
        }
        for (const auto& r : c.m_tables) {
            EXPECT_EQ(r.m_presence, Presence::Both);
            EXPECT_EQ(r.Statements().m_absolute, 0) << r.m_name;
        }
        for (const auto& r : c.m_errors)
            EXPECT_EQ(r.Count().m_absolute, 0);
    }
}

// A node's figures are exactly the ones its panes show: the analysis' own.
TEST(LogComparisonTest, ProcessesThreadsAndUsersAreTheirOwnAnalyses) {
    const auto before = LoadFixture("compare/before.log");
    const auto after = LoadFixture("compare/after.log");
    ComparedNode thread;
    thread.m_kind = ComparedNode::Kind::Thread;
    thread.m_pid = 300;
    thread.m_tid = 8;
    // The two sides need not be the same kind of node: here a process of A meets a thread of B.
    // Presence is judged within the scopes, so SlowCheck counts as only in A although B's whole
    // log has it.
    const CLogComparison c(Scope(*before, Process(100)), Scope(*after, thread));
    // Decreases come last, the largest at the bottom.
    EXPECT_EQ(Functions(c), (std::vector<std::string>{
                                "Retired 1 1/200000/200000/200000/200000 0/0/0/0/0",
                                "Steady 0 1/500000/500000/500000/500000 "
                                "1/250000/250000/250000/250000",
                                "SlowCheck 1 1/1000000/1000000/1000000/1000000 0/0/0/0/0",
                            }));
    // Process 100 holds 500000 of Steady's 750000 in A, thread 8 has 250000 in B: (250000 -
    // 500000) / 500000 = -0.5.
    EXPECT_EQ(c.m_functions[1].Total().m_relative, -0.5);

    const auto jas = LoadFixture("jas-two-users.log");
    ComparedNode psft;
    psft.m_kind = ComparedNode::Kind::User;
    psft.m_user = "PSFT";
    // Copied to keep the User kind; only the name differs.
    ComparedNode jde = psft;
    jde.m_user = "JDE";
    // Both sides come from one model, with JDE as A and PSFT as B, so presence 2 below means only
    // PSFT ran the function.
    const CLogComparison users(Scope(*jas, jde), Scope(*jas, psft));
    EXPECT_EQ(Functions(users), (std::vector<std::string>{"DecimalsTriggerGetbyCOCRCD 2 0/0/0/0/0 "
                                                          "1/750000/750000/750000/750000"}));
    EXPECT_EQ(Errors(users), (std::vector<std::string>{"ERROR 1 0"}));
}

TEST(LogComparisonTest, MissingNodesAndMixedKindsAreRefused) {
    const auto kernel = LoadFixture("compare/before.log");
    const auto jas = LoadFixture("jas-two-users.log");
    const std::string kernelPath = std::string(SONDAR_FIXTURES) + "/compare/before.log";
    const std::string jasPath = std::string(SONDAR_FIXTURES) + "/jas-two-users.log";
    // The message names the logs in argument order, which is why both directions are checked.
    EXPECT_EQ(ComparisonRefusal(*kernel, *jas),
              "Cannot compare a kernel debug log with a JAS log: " + kernelPath +
                  " is a kernel debug log, " + jasPath + " is a JAS log");
    EXPECT_EQ(ComparisonRefusal(*jas, *kernel),
              "Cannot compare a JAS log with a kernel debug log: " + jasPath + " is a JAS log, " +
                  kernelPath + " is a kernel debug log");
    // An empty string means the two logs may be compared.
    EXPECT_EQ(ComparisonRefusal(*kernel, *kernel), "");

    struct Case {
        const CLogModel* model;
        ComparedNode node;
        std::string error;
    };
    // Process 100 exists in this log, so the refusal has to come from the thread id and not from
    // the process.
    ComparedNode thread = Process(100);
    thread.m_kind = ComparedNode::Kind::Thread;
    thread.m_tid = 9;
    ComparedNode user;
    user.m_kind = ComparedNode::Kind::User;
    user.m_user = "NOBODY";
    const Case cases[] = {
        {kernel.get(), Process(4242), kernelPath + " has no process 4242"},
        {kernel.get(), thread, kernelPath + " has no thread 9 in process 100"},
        {kernel.get(), user, kernelPath + " is a kernel debug log: it has no JAS users"},
        {jas.get(), Process(100), jasPath + " is a JAS log: it has no processes or threads"},
        {jas.get(), user, jasPath + " has no user NOBODY"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so text left by an earlier refusal cannot pass for this one's.
        ComparisonScope scope;
        std::string error;
        EXPECT_FALSE(ScopeOf(*c.model, c.node, scope, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// The whole log adds processes up: a process that only saw a function's
// returns has 0 calls and no shortest, which must not hide the other's.
TEST(LogComparisonTest, WholeLogKeepsTheShortestMeasuredCall) {
    CSondarDoc doc;
    ASSERT_TRUE(test::LoadText(
        doc,
        test::KHeaderLine(1, 1) +
            test::KLine("09:00:01.000000", 1, 1, "Return value is 0 for Lone. (BSFNLevel = 1)") +
            test::KLine("09:00:02.000000", 2, 1,
                        "Calling Business function Lone from Level 1 for JDE. "
                        "(BSFNLevel = 1)") +
            test::KLine("09:00:02.000040", 2, 1, "Return value is 0 for Lone. (BSFNLevel = 1)") +
            test::KLine("09:00:03.000000", 2, 1,
                        "Calling Business function Lone from Level 1 for JDE. "
                        "(BSFNLevel = 1)")));
    // An empty scope as B leaves its figures at 0 and makes the row only in A, so the A side shows
    // the sum over both processes alone.
    const CLogComparison c(Scope(doc.Model()), ComparisonScope{});
    ASSERT_EQ(c.m_functions.size(), 1u);
    // Process 2 calls Lone twice, but only the first call returns, after 40 microseconds. The open
    // call counts without adding time, so the total, shortest and longest are 40 and the average
    // is 40 / 2 = 20. Process 1 adds 0 calls and must not pull the shortest down to 0.
    EXPECT_EQ(Text(c.m_functions[0]), "Lone 1 2/40/40/40/20 0/0/0/0/0");
}

// The microseconds the six decimals of "%08.6f" show, checked against printf itself.
TEST(LogComparisonTest, ShownMicrosAreWhatTheListsPrint) {
    struct Case {
        std::uint64_t micros;
        std::int64_t shown;
    };
    // Single precision keeps 24 bits: from about 16.7 s the last digits go.
    const Case cases[] = {{0, 0},
                          {50, 50},
                          {666'666, 666'666},
                          {16'777'217, 16'777'216},
                          {123'456'789, 123'456'795},
                          {3'601'999'999, 3'601'999'756}};
    // The last case shows that rounding once is not enough: the single nearest to 3601.999999 is
    // 3602. Rounding the count first gives 3601999872, and dividing that by a million gives
    // 3601.999756, as expected here.
    for (const Case& c : cases)
        EXPECT_EQ(ShownMicros(c.micros), c.shown) << c.micros;

    // A fixed seed, so a failure comes back on the next run.
    test::XorShift random(7);
    for (int i = 0; i < 20000; ++i) {
        // The bound cycles through the powers of two from 1 to 2^36 microseconds, about 19 hours.
        // With one wide bound, short times would hardly be drawn.
        const std::uint64_t micros = random.Below(std::uint64_t{1} << (i % 37));
        char text[64];
        std::snprintf(text, sizeof text, "%08.6f", static_cast<double>(MicrosToSeconds(micros)));
        std::string digits(text);
        // Without the point the six decimals read as whole microseconds: "0.000050" becomes
        // "0000050", which stoll reads in base ten as 50.
        digits.erase(digits.find('.'), 1);
        ASSERT_EQ(ShownMicros(micros), std::stoll(digits)) << micros << " " << text;
    }
}

}  // namespace
}  // namespace sondar
