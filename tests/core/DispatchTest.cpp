/*
 * Loads short logs and checks where their entries are filed: under processes and threads, and in
 * the lists of timing gaps, errors, long SQL statements and caches. Loaded puts a header line
 * before each body, sets the threshold and the cache switch, and keeps the document alive while a
 * test follows pointers into its model. The clock times are picked to fall on one side or the
 * other of the threshold, 1.0 second by default, because a gap changes an entry's kind and with it
 * what stays in the thread's list. The last test calls DispatchEntry directly, without a document.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace sondar {
namespace {

using test::KHeaderLine;
using test::KLine;
using test::LoadText;

struct Loaded {
    // Both options are set before the load, since the entries are analysed while the text is read.
    // The result goes to ok for the test to assert, as a constructor has no return value.
    explicit Loaded(const std::string& body, float threshold = 1.0f, bool cache = true) {
        doc.m_options.analysis.m_threshold = threshold;
        doc.m_options.analysis.m_cacheAnalysis = cache;
        ok = LoadText(doc, KHeaderLine() + body);
    }
    // Entry i of the body (the header line is entry 0).
    CLogDetail* E(std::size_t i) const { return doc.Model().m_entries[i + 1]; }
    // The defaults give thread 3400 of process 1200: the header line belongs to it and comes
    // before every line of the body.
    const CThread& Thread(std::size_t p = 0, std::size_t t = 0) const {
        return *doc.Model().m_processes[p]->m_threads[t];
    }
    CSondarDoc doc;
    bool ok = false;
};

TEST(Dispatch, PlainEntriesCloseTogetherLeaveTheThreadList) {
    Loaded l(KLine("09:00:00.100000", 1200, 3400, "Entering JDB_Fetch") +
             KLine("09:00:00.500000", 1200, 3400, "Exiting JDB_Fetch"));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.doc.Model().m_entries.size(), 3u);
    ASSERT_EQ(l.Thread().m_entries.size(), 1u);  // only the last Plain entry stays
    EXPECT_EQ(l.Thread().m_entries[0], l.E(1));
    EXPECT_TRUE(l.doc.Model().m_timingGaps.empty());
}

// The steps are 1.0 s from the header, then 2.5 s, then 1.0 s. Only 2.5 is above the threshold.
// Both neighbours change their kind, but the length of the gap and the place in m_timingGaps go to
// the later one.
TEST(Dispatch, GapAboveTheThresholdMarksBothNeighbours) {
    Loaded l(KLine("09:00:01.000000", 1200, 3400, "Entering JDB_Fetch") +
             KLine("09:00:03.500000", 1200, 3400, "Exiting JDB_Fetch") +
             KLine("09:00:04.500000", 1200, 3400, "Entering JDB_Close"));  // exactly 1.0: no gap
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.E(0)->m_kind, EntryKind::TimingGap);
    EXPECT_EQ(l.E(1)->m_kind, EntryKind::TimingGap);
    EXPECT_FLOAT_EQ(l.E(1)->m_gap, 2.5f);
    EXPECT_EQ(l.E(2)->m_kind, EntryKind::Plain);
    EXPECT_EQ(l.E(2)->m_gap, 0.0f);
    ASSERT_EQ(l.doc.Model().m_timingGaps.size(), 1u);
    EXPECT_EQ(l.doc.Model().m_timingGaps[0], l.E(1));
    // header line dropped (Plain, 1 s before), both gap entries kept, then the last one
    ASSERT_EQ(l.Thread().m_entries.size(), 3u);
    EXPECT_EQ(l.Thread().m_entries[2], l.E(2));
}

// Adding a day to 01:00 gives 25:00, which is still before 30:00, so the difference stays negative
// and counts as 0. The call that starts at hour 30 and returns at 01:00 therefore adds nothing to
// the total of B1 and is no long call.
TEST(Dispatch, TimesThatNoDayJoinsGiveNoGapAndNoDuration) {
    // An hour of 30 parses; stepping back from it to 01:00 is more than a day.
    Loaded l(KLine("30:00:00.000000", 1200, 3400, "Plain at hour 30") +
             KLine("01:00:00.000000", 1200, 3400, "Plain at one") +
             KLine("30:00:00.000000", 1200, 3400,
                   "Calling Business function B1 from Level 1 for JDE. (BSFNLevel = 1)") +
             KLine("01:00:00.000000", 1200, 3400, "Return value is 0 for B1. (BSFNLevel = 1)"));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.E(1)->m_gap, 0.0f);
    EXPECT_EQ(l.E(3)->m_gap, 0.0f);
    // Only the steps forward to hour 30 are gaps.
    EXPECT_EQ(l.doc.Model().m_timingGaps, (std::vector<CLogDetail*>{l.E(0), l.E(2)}));
    EXPECT_EQ(l.E(2)->m_duration, 0.0f);
    const CBSFNAnalysis& bsfn = l.Thread().m_bsfnAnalysis;
    EXPECT_EQ(bsfn.m_functions.at("B1").m_total, 0u);
    EXPECT_TRUE(bsfn.m_longCalls.empty());
}

// The second line comes 9.5 hours after the first, far above the threshold, yet a time of exactly
// 00:00:00 before it turns the test off. All three lines stay in the thread's list, the header at
// index 0.
TEST(Dispatch, MidnightPredecessorSuppressesTheGapTest) {
    Loaded l(KLine("00:00:00.000000", 1200, 3400, "Plain at midnight") +
             KLine("09:30:00.000000", 1200, 3400, "Much later"));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.E(1)->m_gap, 0.0f);
    ASSERT_EQ(l.Thread().m_entries.size(), 3u);  // the midnight predecessor is kept
    EXPECT_EQ(l.Thread().m_entries[1], l.E(0));
    EXPECT_EQ(l.E(1)->m_kind, EntryKind::Plain);
}

// The duration is stored on the statement, not on the line that ends it: 1.5 s for the SELECT and
// 3.0 s for the UPDATE.
TEST(Dispatch, SqlDurationsAndLongStatements) {
    Loaded l(KLine("10:00:00.000000", 1200, 3400, "SELECT * FROM PRODDTA.F0101 WHERE A = 1") +
             KLine("10:00:01.500000", 1200, 3400, "Exiting DBPerformRequest") +
             KLine("10:00:02.000000", 1200, 3400, "UPDATE PRODDTA.F0101 SET A = 2") +
             KLine("10:00:05.000000", 1200, 3400, "Exiting DBPerformRequest") +
             KLine("10:00:05.100000", 1200, 3401, "Exiting DBPerformRequest"));  // other thread
    ASSERT_TRUE(l.ok);
    EXPECT_FLOAT_EQ(l.E(0)->m_duration, 1.5f);
    EXPECT_FLOAT_EQ(l.E(2)->m_duration, 3.0f);
    const auto& threadLong = l.Thread().m_sqlAnalysis->m_longStatements;
    ASSERT_EQ(threadLong.size(), 2u);
    EXPECT_EQ(threadLong[0], l.E(2));  // the latest long statement stands first
    EXPECT_EQ(threadLong[1], l.E(0));
    const auto& processLong = l.doc.Model().m_processes[0]->m_sqlAnalysis->m_longStatements;
    ASSERT_EQ(processLong.size(), 2u);
    EXPECT_EQ(processLong[0], l.E(2));
    // Thread 3401 has an end line but no statement of its own. It must not end the statement of
    // thread 3400, and its own list stays empty.
    EXPECT_EQ(l.Thread(0, 1).m_sqlAnalysis->m_longStatements.size(), 0u);
}

// The first end does not close the statement. The second measures from the same start, replaces
// 1.5 by 3.0, and lists the statement once more, so one entry stands in the list twice.
TEST(Dispatch, SecondSqlEndMeasuresTheStatementAgain) {
    Loaded l(KLine("10:00:00.000000", 1200, 3400, "SELECT * FROM T") +
             KLine("10:00:01.500000", 1200, 3400, "Exiting DBPerformRequest") +
             KLine("10:00:03.000000", 1200, 3400, "Exiting DBPerformRequest"));
    ASSERT_TRUE(l.ok);
    EXPECT_FLOAT_EQ(l.E(0)->m_duration, 3.0f);
    EXPECT_EQ(l.Thread().m_sqlAnalysis->m_longStatements.size(), 2u);
}

// A return value of 2 is an error and 0 is not, so E(2) is missing from both lists. The process
// collects the errors of its two threads in file order, 2 + 1 = 3.
TEST(Dispatch, ErrorsReachBothLists) {
    Loaded l(KLine("10:00:00.000000", 1200, 3400, "ERROR INFO JDEERR - ID= 0") +
             KLine("10:00:00.100000", 1200, 3400, "Return value is 2 for B1. (BSFNLevel = 1)") +
             KLine("10:00:00.200000", 1200, 3400, "Return value is 0 for B1. (BSFNLevel = 1)") +
             KLine("10:00:00.300000", 1200, 3401, "JDB9900401 Failed to open table"));
    ASSERT_TRUE(l.ok);
    const auto& process = *l.doc.Model().m_processes[0];
    ASSERT_EQ(process.m_errors->size(), 3u);
    EXPECT_EQ((*process.m_errors)[0], l.E(0));
    EXPECT_EQ((*process.m_errors)[1], l.E(1));
    EXPECT_EQ((*process.m_errors)[2], l.E(3));
    EXPECT_EQ(l.Thread(0, 0).m_errors->size(), 2u);
    EXPECT_EQ(l.Thread(0, 1).m_errors->size(), 1u);
}

TEST(Dispatch, ProcessesAndThreadsInOrderOfFirstLine) {
    Loaded l(KLine("10:00:00.000000", 900, 1, "a") + KLine("10:00:00.000001", 1200, 7, "b") +
             KLine("10:00:00.000002", 900, 2, "c") + KLine("10:00:00.000003", 1200, 3400, "d") +
             KLine("10:00:00.000004", 900, 1, "e"));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.doc.Model().m_processes.size(), 2u);
    EXPECT_EQ(l.doc.Model().m_processes[0]->m_pid, 1200u);  // the header line came first
    EXPECT_EQ(l.doc.Model().m_processes[1]->m_pid, 900u);
    const auto& p900 = *l.doc.Model().m_processes[1];
    ASSERT_EQ(p900.m_threads.size(), 2u);
    EXPECT_EQ(p900.m_threads[0]->m_tid, 1u);
    EXPECT_EQ(p900.m_threads[1]->m_tid, 2u);
    EXPECT_EQ(p900.m_start, TimeOfDay(10, 0, 0, 0));
    // post-pass: ends from each thread's last kept entry
    EXPECT_EQ(p900.m_threads[0]->m_end, TimeOfDay(10, 0, 0, 4));
    EXPECT_EQ(p900.m_end, TimeOfDay(10, 0, 0, 4));
    // The process ends with its latest thread, not with the last one in its list: thread 3400
    // comes first and ends at 3 microseconds, thread 7 comes second and ends at 1.
    EXPECT_EQ(l.doc.Model().m_processes[0]->m_end, TimeOfDay(10, 0, 0, 3));
}

TEST(Dispatch, CacheLinesReachTheAnalysisOnlyWhenSwitchedOn) {
    const std::string body =
        KLine("10:00:00.000000", 1200, 3400, "Entering jdeCacheInit Name:[OrderCache]") +
        KLine("10:00:00.000001", 1200, 3400, "Created new cache hCache:[0x0000A1B0]") +
        KLine("10:00:00.000002", 1200, 3400, "hCache:[0x0000A1B0] Nm:[OrderCache_1] INIT");
    Loaded on(body);
    ASSERT_TRUE(on.ok);
    EXPECT_EQ(on.doc.Model().m_processes[0]->m_cacheAnalysis->m_caches.size(), 1u);
    Loaded off(body, 1.0f, false);
    ASSERT_TRUE(off.ok);
    EXPECT_TRUE(off.doc.Model().m_processes[0]->m_cacheAnalysis->m_caches.empty());
    // The header is among the four because the step from 09:00 to 10:00 is a gap, which keeps it
    // from being dropped as Plain.
    EXPECT_EQ(off.Thread().m_entries.size(), 4u);  // still kept in the thread, after the header
}

// A null entry is answered with false, so a caller can pass on a failed append without a check of
// its own.
TEST(Dispatch, NoEntryIsRefused) {
    AnalysisSettings settings;
    test::LineModel model(settings);
    EXPECT_FALSE(DispatchEntry(model.load, nullptr));
}

}  // namespace
}  // namespace sondar
