/*
 * Feeds cache log lines one at a time to an analysis and checks the cache records, operations and
 * cursors it rebuilds. The tests rest on a two-step protocol: one line announces an operation,
 * which stays pending, and a following line with Nm:[ completes it and names its cache. A recorded
 * operation points at the announcing entry, so entry indexes are compared as well as labels. The
 * fixture holds one log and one analysis for a whole test, which makes the order of the fed lines
 * part of the test. The last test checks the analysis against plain searches over its own records
 * on a pseudo-random run of lines.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/CacheAnalysis.h"
#include "base/LogDetail.h"
#include "base/TextStore.h"
#include "text/Cp1252.h"

namespace sondar {
namespace {

using CCache = CCacheAnalysis::CCache;

// Cache lines with stable addresses; each one a microsecond after the last,
// from 10:00:00.000000 on, so a label shows which line it came from.
class CacheLog {
public:
    // The returned pointer stays usable for the life of the log, so a test can change the entry
    // before feeding it or compare it later with what was recorded.
    CLogDetail* Line(std::string_view message, EntryKind kind = EntryKind::CacheOperation) {
        CLogDetail& e = m_entries.emplace_back();
        e.m_kind = kind;
        e.m_message = m_arena.Store(message);
        e.m_pid = 4576;
        // The entry is already in the deque, so size() - 1 is its own index: the first entry gets
        // microsecond 0 and entry 30 gets 10:00:00.000030.
        e.m_timeOfDay = TimeOfDay(10, 0, 0, static_cast<std::int32_t>(m_entries.size() - 1));
        return &e;
    }
    // Entries are compared by address, not by content, because several lines in a test can carry
    // the same text. A null or foreign pointer gives the largest size_t, which matches no expected
    // index.
    std::size_t IndexOf(const CLogDetail* e) const {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (&m_entries[i] == e) return i;
        }
        return static_cast<std::size_t>(-1);
    }

private:
    TextArena m_arena;
    // Appending to a deque leaves existing elements where they are. A vector could move them when
    // it grows, and the pointers kept by the analysis would dangle.
    std::deque<CLogDetail> m_entries;
};

// An operation as (label without its time, index of its entry).
using Op = std::pair<std::string, std::size_t>;

class CacheAnalysisTest : public ::testing::Test {
protected:
    // Returns the entry so that a test can name it in its expectations without counting lines by
    // hand.
    CLogDetail* Feed(std::string_view message) {
        CLogDetail* e = log.Line(message);
        analysis.AddEntry(e);
        return e;
    }
    // Reduces a cache's operations to label and entry index, in recorded order. The time takes 15
    // characters and the gap 4, so "10:00:00.000030    Cache Terminate" is cut at 19 to "Cache
    // Terminate".
    std::vector<Op> Ops(const CCache& cache) const {
        std::vector<Op> ops;
        for (const auto& op : cache.m_operations) {
            ops.emplace_back(op.m_text.substr(19), log.IndexOf(op.m_entry));
        }
        return ops;
    }
    // New records are appended, so index 0 is the oldest cache. A bad index throws from at() and
    // fails the test instead of reading past the end.
    const CCache& Cache(std::size_t i) const { return *analysis.m_caches.at(i); }

    // Declared before the analysis and therefore destroyed after it, so the entries outlive the
    // records that point at them.
    CacheLog log;
    CCacheAnalysis analysis;
};

TEST(CacheBracketed, TakesTheTextUpToTheNextBracket) {
    struct Case {
        std::string_view message, marker, value;
    };
    // The rows cover a found value, an empty one, a missing closing bracket and a missing marker.
    // For the last, hCache:[ has 8 characters, so the value starts at 7 and "0123456789]" gives
    // "789"; Nm:[ has 4, so "01234]" gives "34" from 3.
    const Case cases[] = {
        {"hCache:[0A4A1CC0] Nm:[0B40003521197940] Recs:2", "hCache:[", "0A4A1CC0"},
        {"hCache:[0A4A1CC0] Nm:[0B40003521197940] Recs:2", "Nm:[", "0B40003521197940"},
        {"Open Cursor Success   hCursor:[09310268] hCache:[0A4A1CC0]", "hCursor:[", "09310268"},
        {"Entering jdeCacheInit - Name:[12297697B4202370]", "Name:[", "12297697B4202370"},
        {"hCache:[]", "hCache:[", ""},
        {"hCache:[0A4A1CC0", "hCache:[", ""},
        {"x]hCache:[0A4A", "hCache:[", ""},
        // Without the marker the value starts at the marker's length less one.
        {"0123456789]", "hCache:[", "789"},
        {"0123456]", "hCache:[", ""},
        {"01234]", "Nm:[", "34"},
        {"012]456]", "Nm:[", ""},
        {"Entering jdeCacheTerminate", "hCache:[", ""},
        {"", "Name:[", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CCacheAnalysis::Bracketed(c.message, c.marker), c.value)
            << c.message << " / " << c.marker;
    }
}

// A published jdeCache trace: three existing caches, each opened with a
// cursor that is fetched and closed; the last one is also updated and
// terminated. The SQL lines in it are not cache lines.
constexpr std::string_view kPublishedTrace =
    R"(Entering jdeCacheInit                     Name:[B40003521197940] 
    Found existing cache, total references:[5] 
    hCache:[0A4A1CC0] Nm:[0B40003521197940] Recs:2 Curs:0 Hnds:5 Cchs:14 INIT exist 
 Entering jdeCacheOpenCursor (Called by: b4000352.c line 263) 
    Open Cursor Success                     hCursor:[09310268] hCache:[0A4A1CC0] 
     hCache:[0A4A1CC0] Nm:[0B40003521197940] Recs:2 Curs:1 Hnds:5 Cchs:14 CURS open 
 Entering jdeCacheFetchPosition                     hCursor:[09310268] 
 Entering jdeCacheCloseCursor                     hCursor:[09310268] hCache:[0A4A1CC0] 
    hCache:[0A4A1CC0] Nm:[0B40003521197940] Recs:2 Curs:0 Hnds:5 Cchs:14 CURS close 
Entering jdeCacheInit                     Name:[B4000341119794] 
    Found existing cache, total references:[8] 
    hCache:[0A4A2038] Nm:[0B4000341119794] Recs:2 Curs:0 Hnds:8 Cchs:14 INIT exist 
 Entering jdeCacheOpenCursor (Called by: b4000341.c line 495) 
    Open Cursor Success                     hCursor:[09310268] hCache:[0A4A2038] 
    hCache:[0A4A2038] Nm:[0B4000341119794] Recs:2 Curs:1 Hnds:8 Cchs:14 CURS open 
 Entering jdeCacheFetchPosition                     hCursor:[09310268] 
 Entering jdeCacheCloseCursor                     hCursor:[09310268] hCache:[0A4A2038] 
    hCache:[0A4A2038] Nm:[0B4000341119794] Recs:2 Curs:0 Hnds:8 Cchs:14 CURS close 
Entering jdeCacheInit                     Name:[B4201150119794] 
    Found existing cache, total references:[2] 
    hCache:[0A4A14A8] Nm:[0B4201150119794] Recs:1 Curs:0 Hnds:2 Cchs:8 INIT exist 
 Entering jdeCacheOpenCursor (Called by: b4201150.c line 112) 
    Open Cursor Success                     hCursor:[09310010] hCache:[0A4A14A8] 
    hCache:[0A4A14A8] Nm:[0B4201150119794] Recs:1 Curs:1 Hnds:2 Cchs:8 CURS open 
 Entering jdeCacheFetchPosition                     hCursor:[09310010] 
    hCache:[0A4A14A8] Nm:[0B4201150119794] Recs:1 Curs:1 Hnds:2 Cchs:8 FTCH pos 
 Entering jdeCacheUpdate                     hCursor:[09310010] 
    hCache:[0A4A14A8] Nm:[0B4201150119794] Recs:1 Curs:1 Hnds:2 Cchs:8 UPD 
 Entering jdeCacheCloseCursor                     hCursor:[09310010] hCache:[0A4A14A8] 
    hCache:[0A4A14A8] Nm:[0B4201150119794] Recs:1 Curs:0 Hnds:2 Cchs:8 CURS close 
 Entering jdeCacheTerminate 
    hCache:[0A4A14A8] Nm:[0B4201150119794] Recs:1 Curs:0 Hnds:2 Cchs:8 TERM one 
SELECT  *  FROM PRODDTA.F4095  WHERE  MLANUM = 4220.000000 AND MLCO = '00001' AND MLDCTO = '  ' AND MLDCT = 'SO' AND MLGLPT = 'IN30' AND MLCOST = ' '
SELECT  *  FROM PRODDTA.F4095  WHERE  MLANUM = 4220.000000 AND MLCO = '00001' AND MLDCTO = '  ' AND MLDCT = 'SO' AND MLGLPT = '****' AND MLCOST = ' ' 
SELECT  *  FROM PRODDTA.F4095  WHERE  MLANUM = 4220.000000 AND MLCO = '00000' AND MLDCTO = '  ' AND MLDCT = 'SO' AND MLGLPT = 'IN30' AND MLCOST = ' ' 
SELECT  *  FROM PRODDTA.F4095  WHERE  MLANUM = 4220.000000 AND MLCO = '00000' AND MLDCTO = '  ' AND MLDCT = 'SO' AND MLGLPT = '****' AND MLCOST = ' ' 
)";

// One matching word is enough, and case matters. "Found existing cache" needs its own entry
// because those lines of the trace contain neither an API name nor a handle.
bool IsCacheLine(std::string_view line) {
    for (std::string_view word : {"jdeCache", "hCache:", "hCursor:", "Found existing cache"}) {
        if (line.find(word) != std::string_view::npos) return true;
    }
    return false;
}

// Expected operations are written with line numbers of the trace, so they can be checked by
// reading the text above. The entry indexes are translated through lineOf for that.
TEST_F(CacheAnalysisTest, RebuildsThePublishedTrace) {
    // The braces matter: with parentheses this would declare a function taking a parameter named
    // kPublishedTrace.
    std::istringstream in{std::string(kPublishedTrace)};
    std::vector<std::size_t> lineOf;  // entry index -> line number of the trace
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (!IsCacheLine(line)) continue;
        Feed(line);
        lineOf.push_back(static_cast<std::size_t>(lineNumber));
    }
    // The three caches take 9, 9 and 14 lines. A different count means the filter or the trace
    // changed, and the line numbers below would no longer hold.
    ASSERT_EQ(lineOf.size(), 32u);
    ASSERT_EQ(analysis.m_caches.size(), 3u);
    // Takes the list by value and replaces indexes with line numbers. An operation whose entry is
    // not in the log has an index far out of range, and at() throws for it.
    const auto lines = [&](std::vector<Op> ops) {
        for (auto& op : ops)
            op.second = lineOf.at(op.second);
        return ops;
    };

    // A cache that was found, not created, is named by its handle, although the init line before
    // it did carry a Name:[ value.
    EXPECT_EQ(Cache(0).m_name, "0A4A1CC0");
    EXPECT_EQ(Cache(0).m_handle, "0A4A1CC0");
    // This comes from Nm:[ on the completing line, which has a leading 0 that the init line's name
    // lacks.
    EXPECT_EQ(Cache(0).m_instance, "0B40003521197940");
    // The process id that CacheLog::Line puts in its entries.
    EXPECT_EQ(Cache(0).m_processId, 4576u);
    // The fetch is followed by the close line, which names no cache: it failed,
    // and goes to the cache whose cursor it used.
    EXPECT_EQ(lines(Ops(Cache(0))), (std::vector<Op>{{"Cache Init (Existing)", 2},
                                                     {"Open Cursor [09310268]", 5},
                                                     {"Fetch Failed.  Cursor [09310268]", 7},
                                                     {"Close Cursor [09310268]", 8}}));
    // The same cursor handle again, on the second cache.
    EXPECT_EQ(Cache(1).m_handle, "0A4A2038");
    EXPECT_EQ(Cache(1).m_instance, "0B4000341119794");
    EXPECT_EQ(lines(Ops(Cache(1))), (std::vector<Op>{{"Cache Init (Existing)", 11},
                                                     {"Open Cursor [09310268]", 14},
                                                     {"Fetch Failed.  Cursor [09310268]", 16},
                                                     {"Close Cursor [09310268]", 17}}));
    // A fetch that found its record; the update is not shown.
    EXPECT_EQ(Cache(2).m_handle, "0A4A14A8");
    EXPECT_EQ(Cache(2).m_instance, "0B4201150119794");
    EXPECT_EQ(lines(Ops(Cache(2))), (std::vector<Op>{{"Cache Init (Existing)", 20},
                                                     {"Open Cursor [09310010]", 23},
                                                     {"Cache Fetch. Cursor [09310010]", 25},
                                                     {"Close Cursor [09310010]", 29},
                                                     {"Cache Terminate", 31}}));
    // One cursor per cache even where the handle repeats, because a cursor belongs to the cache
    // its open was completed on.
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(Cache(i).m_cursors.size(), 1u);
        EXPECT_NE(Cache(i).m_cursors[0].m_closeEntry, nullptr);
    }
    EXPECT_EQ(Cache(2).m_operations[4].m_text, "10:00:00.000030    Cache Terminate");
    EXPECT_EQ(Cache(2).m_operations[4].m_image, 10);
    // The last cache line completes the terminate, so nothing is left pending; 0 stands for that
    // state.
    EXPECT_EQ(analysis.m_pendingKind, 0);
}

TEST_F(CacheAnalysisTest, NewCacheTakesTheNameOfItsInit) {
    // The init lines of another published trace, then an add of our own.
    Feed(" Entering jdeCacheInit - Name:[12297697B4202370] ");
    // The handle is on this line, while the name comes from the init line before it. The operation
    // is recorded against this entry, not against the init line.
    const CLogDetail* created = Feed(" Created new cache - hCache:[0766ACF0]");
    Feed("     hCache:[0766ACF0] Nm:[012297697B4202370] Recs:0 Curs:0 Hnds:1 Cchs:3 INIT new ");
    const CLogDetail* add = Feed("     jdeCacheAdd");
    // The handle in lower case still finds the cache, and the different Nm:[ value does not
    // replace the instance name it already has.
    Feed("     hCache:[0766acf0] Nm:[other] Recs:1 ADD");
    // A later creation without its own init line reuses the last name.
    Feed(" Created new cache - hCache:[0766B000]");
    // Completes the second creation and gives it its own instance name, while its cache name is
    // still the one from the first init line.
    Feed("     hCache:[0766B000] Nm:[second] INIT new");

    ASSERT_EQ(analysis.m_caches.size(), 2u);
    EXPECT_EQ(Cache(0).m_name, "12297697B4202370");
    EXPECT_EQ(Cache(0).m_handle, "0766ACF0");
    EXPECT_EQ(Cache(0).m_instance, "012297697B4202370");
    EXPECT_EQ(Ops(Cache(0)), (std::vector<Op>{{"Cache Init (New)", log.IndexOf(created)},
                                              {"Cache Add", log.IndexOf(add)}}));
    EXPECT_EQ(Cache(0).m_operations[0].m_image, 4);
    EXPECT_EQ(Cache(0).m_operations[1].m_image, 1);
    EXPECT_EQ(Cache(1).m_name, "12297697B4202370");
    EXPECT_EQ(Cache(1).m_instance, "second");
}

TEST_F(CacheAnalysisTest, CompletionFindsCachesIgnoringCaseOrCreatesThem) {
    Feed("Found existing cache, total references:[5]");
    // The "Found" line carries no handle, so the cache record is made here, from the handle on the
    // completing line.
    Feed("hCache:[00ab] Nm:[First]");
    Feed("Entering jdeCacheUpdate hCursor:[c1]");
    Feed("hCache:[00AB] Nm:[Other]");  // the same cache; the update is not shown
    Feed("Entering jdeCacheUpdate");
    // Completing even an update creates a record for an unknown handle, but it stays without
    // operations.
    Feed("hCache:[00CD] Nm:[Second] UPD");  // a cache first seen here
    EXPECT_EQ(analysis.m_pendingKind, 0);
    ASSERT_EQ(analysis.m_caches.size(), 2u);
    EXPECT_EQ(Cache(0).m_name, "00ab");
    EXPECT_EQ(Cache(0).m_instance, "First");
    // Index 0 is the "Found" line that announced the operation, not the line at index 1 that
    // completed it.
    EXPECT_EQ(Ops(Cache(0)), (std::vector<Op>{{"Cache Init (Existing)", 0}}));
    EXPECT_EQ(Cache(1).m_name, "00CD");
    EXPECT_EQ(Cache(1).m_instance, "Second");
    EXPECT_TRUE(Cache(1).m_operations.empty());

    // A second record with the same handle: later lines find the newest one.
    Feed("Created new cache - hCache:[00AB]");
    // Two records now match this handle when case is ignored. The newer one has no instance name
    // yet and takes "Third"; the older keeps "First" and its single operation.
    Feed("hCache:[00ab] Nm:[Third]");
    ASSERT_EQ(analysis.m_caches.size(), 3u);
    EXPECT_EQ(Cache(2).m_instance, "Third");
    EXPECT_EQ(Ops(Cache(2)), (std::vector<Op>{{"Cache Init (New)", 6}}));
    EXPECT_EQ(Cache(0).m_operations.size(), 1u);
}

TEST_F(CacheAnalysisTest, OperationKindsTextsAndImages) {
    Feed("Found existing cache");
    Feed("hCache:[H1] Nm:[I1]");
    // The order of the rows matters: the open must come before the reset and the close of C1, and
    // the "Created" row adds a second cache H1 that takes the operations from there on. The fetch
    // row shows that a completed fetch needs no known cursor.
    const std::pair<std::string_view, std::pair<std::string_view, int>> cases[] = {
        {"Entering jdeCacheAdd", {"Cache Add", 1}},
        {"Entering jdeCacheDelete", {"Cache Delete", 2}},
        {"Entering jdeCacheDeleteAll", {"Cache Delete All", 2}},
        {"Entering jdeCacheTerminate", {"Cache Terminate", 10}},
        {"Entering jdeCacheTerminateAll", {"Cache Terminate All", 10}},
        {"Entering jdeCacheFetchKeyed hCursor:[C9]", {"Cache Fetch. Cursor [C9]", 5}},
        {"Open Cursor Success hCursor:[C1] hCache:[H1]", {"Open Cursor [C1]", 9}},
        {"Entering jdeCacheResetCursor hCursor:[C1]", {"Reset Cursor [C1]", 8}},
        {"Entering jdeCacheCloseCursor hCursor:[C1]", {"Close Cursor [C1]", 8}},
        // The later words win over the earlier steps.
        {"Created new cache jdeCacheAdd hCache:[H1]", {"Cache Add", 1}},
        {"Found existing cache jdeCacheFetch jdeCacheDelete", {"Cache Delete", 2}},
    };
    // Starts at 1 for the init operation recorded by the two lines above.
    std::size_t total = 1;
    for (const auto& [line, expected] : cases) {
        SCOPED_TRACE(line);
        Feed(line);
        Feed("hCache:[H1] Nm:[I1]");
        // A created cache is the newest with its handle, so it takes the operation.
        const CCache& cache = *analysis.m_caches.back();
        // Counts over all caches, so an operation recorded twice or on the wrong record as well
        // would show up.
        std::size_t now = 0;
        for (const auto& c : analysis.m_caches)
            now += c->m_operations.size();
        ASSERT_EQ(now, ++total);
        EXPECT_EQ(cache.m_operations.back().m_text.substr(19), expected.first);
        EXPECT_EQ(cache.m_operations.back().m_image, expected.second);
    }
    // One cache from the lines at the top and one from the "Created" row. That row is recorded as
    // an add, yet its creation still made a record.
    EXPECT_EQ(analysis.m_caches.size(), 2u);
    // The reset passed no handle, so only the close marked the cursor.
    ASSERT_EQ(Cache(0).m_cursors.size(), 1u);
    // Row i, counted from 0, is entry 2 + 2 * i, since each row feeds two lines after the first
    // two. The close is row 8, so entry 18; the reset was entry 16.
    EXPECT_EQ(log.IndexOf(Cache(0).m_cursors[0].m_closeEntry), 18u);
}

TEST_F(CacheAnalysisTest, APendingOperationWithoutACacheNameIsDropped) {
    Feed("Found existing cache");
    // Without Nm:[ this cannot complete the init, which is lost, and the add becomes pending in
    // its place.
    Feed("Entering jdeCacheAdd");  // completes nothing, announces an add
    Feed("Entering jdeCacheOpenCursor (Called by: b4000352.c line 263)");  // drops it
    // This is why a record must not be made for a named line alone: with nothing pending, H1 stays
    // unknown.
    Feed("hCache:[H1] Nm:[I1]");  // nothing pending: not even a cache record
    EXPECT_TRUE(analysis.m_caches.empty());

    // A line that completes one operation and announces the next.
    Feed("Entering jdeCacheAdd");
    // The pending add must be completed before this line's own add replaces it. In the other order
    // entry 4 would be lost and only entry 5 recorded.
    Feed("hCache:[H1] Nm:[I1] jdeCacheAdd");
    Feed("hCache:[H1] Nm:[I1]");
    ASSERT_EQ(analysis.m_caches.size(), 1u);
    EXPECT_EQ(Ops(Cache(0)), (std::vector<Op>{{"Cache Add", 4}, {"Cache Add", 5}}));

    // Other kinds never reach the state machine.
    Feed("Entering jdeCacheDelete");
    analysis.AddEntry(log.Line("SELECT * FROM F0005", EntryKind::SqlStatement));
    // This text would complete the delete if its kind were ignored. The pending value 5 below
    // shows that neither entry was looked at.
    analysis.AddEntry(log.Line("hCache:[H1] Nm:[I1]", EntryKind::Plain));
    EXPECT_EQ(analysis.m_pendingKind, 5);
    Feed("hCache:[H1] Nm:[I1]");
    EXPECT_EQ(Cache(0).m_operations.back().m_text.substr(19), "Cache Delete");
    // Entries 8 and 9 were skipped without disturbing the delete, which is still entry 7 when
    // entry 10 completes it.
    EXPECT_EQ(log.IndexOf(Cache(0).m_operations.back().m_entry), 7u);
}

TEST_F(CacheAnalysisTest, FailedFetchGoesToTheNewestOpenCursorWithItsHandle) {
    Feed("Found existing cache");
    Feed("hCache:[H1] Nm:[I1]");
    Feed("Found existing cache");
    Feed("hCache:[H2] Nm:[I2]");
    // C1 is opened on the newer cache first and on the older one second, so that the newest cache
    // and the newest cursor are not the same choice.
    Feed("Open Cursor Success hCursor:[C1] hCache:[H2]");
    Feed("hCache:[H2] Nm:[I2]");
    Feed("Open Cursor Success hCursor:[C1] hCache:[H1]");
    Feed("hCache:[H1] Nm:[I1]");
    // Both caches hold an open C1; the newer cache wins, not the newer cursor.
    Feed("Entering jdeCacheFetch hCursor:[C1]");
    Feed("Entering jdeCacheFetch hCursor:[c1]");        // fails on H2; c1 is no open cursor
    Feed("Entering jdeCacheCloseCursor hCursor:[C1]");  // fails nowhere
    // The close line gives just the cursor handle; the cache named here decides which of the two
    // open C1 cursors is marked closed.
    Feed("hCache:[H2] Nm:[I2]");
    Feed("Entering jdeCacheFetch hCursor:[C1]");
    Feed("Entering jdeCacheTerminate");  // fails on H1, the only open C1 now
    EXPECT_EQ(Ops(Cache(1)), (std::vector<Op>{{"Cache Init (Existing)", 2},
                                              {"Open Cursor [C1]", 4},
                                              {"Fetch Failed.  Cursor [C1]", 8},
                                              {"Close Cursor [C1]", 10}}));
    // The terminate fed last appears in neither list: it made the fetch of entry 12 fail, but no
    // line followed to complete it.
    EXPECT_EQ(Ops(Cache(0)), (std::vector<Op>{{"Cache Init (Existing)", 0},
                                              {"Open Cursor [C1]", 6},
                                              {"Fetch Failed.  Cursor [C1]", 12}}));
    EXPECT_EQ(Cache(0).m_operations.back().m_image, 5);
}

// Cursors opened twice with one handle stay two records, and a close takes the oldest of them even
// if it is closed already.
TEST_F(CacheAnalysisTest, ACloseMarksTheFirstCursorOpenedWithItsHandle) {
    Feed("Found existing cache");
    Feed("hCache:[H1] Nm:[I1]");
    for (int i = 0; i < 2; ++i) {
        Feed("Open Cursor Success hCursor:[C1] hCache:[H1]");
        Feed("hCache:[H1] Nm:[I1]");
    }
    const CLogDetail* firstClose = Feed("Entering jdeCacheCloseCursor hCursor:[C1]");
    Feed("hCache:[H1] Nm:[I1]");
    // A reference to the cache's own list, so the checks after the second close see its changes.
    const auto& cursors = Cache(0).m_cursors;
    ASSERT_EQ(cursors.size(), 2u);
    EXPECT_EQ(cursors[0].m_closeEntry, firstClose);
    EXPECT_EQ(cursors[1].m_closeEntry, nullptr);

    const CLogDetail* secondClose = Feed("Entering jdeCacheCloseCursor hCursor:[C1]");
    Feed("hCache:[H1] Nm:[I1]");
    // The second close overwrites the entry of the first one instead of moving on to the cursor
    // that is still open.
    EXPECT_EQ(cursors[0].m_closeEntry, secondClose);
    EXPECT_EQ(cursors[1].m_closeEntry, nullptr);

    // The second cursor stays open, so a failed fetch still finds this cache.
    Feed("Entering jdeCacheFetch hCursor:[C1]");
    // Feeding this line makes the fetch on C1 fail and be recorded; the next line does the same to
    // this one, which finds no cursor and leaves no trace.
    Feed("Entering jdeCacheFetch hCursor:[C2]");  // no cursor C2: not recorded
    Feed("Entering jdeCacheAdd");
    EXPECT_EQ(Cache(0).m_operations.back().m_text.substr(19), "Fetch Failed.  Cursor [C1]");
    // One init, two opens, two closes and the failed fetch on C1.
    EXPECT_EQ(Cache(0).m_operations.size(), 6u);
}

TEST_F(CacheAnalysisTest, LabelsCarryTheTimeOfTheApiCall) {
    CLogDetail* call = log.Line("Entering jdeCacheAdd");
    // Set before the entry is fed, and far from the 10:00:00.000001 of the completing line, so the
    // label shows which of the two times was used.
    call->m_timeOfDay = TimeOfDay(23, 59, 59, 999999);
    analysis.AddEntry(call);
    Feed("hCache:[H1] Nm:[I1]");
    ASSERT_EQ(analysis.m_caches.size(), 1u);
    EXPECT_EQ(Cache(0).m_operations.at(0).m_text, "23:59:59.999999    Cache Add");

    CCache direct;
    CLogDetail* early = log.Line("x");
    early->m_timeOfDay = TimeOfDay(9, 5, 3, 123);
    // Called directly to check the zero padding: hour 9 becomes 09 and 123 microseconds become
    // 000123.
    direct.AddOperation(early, 3, "Cache Add", {});
    EXPECT_EQ(direct.m_operations.at(0).m_text, "09:05:03.000123    Cache Add");
}

// The searches the analysis answers from its indexes, done by walking the records.
const CCache* WalkFindCache(const CCacheAnalysis& a, std::string_view handle) {
    // Goes from the newest record to the oldest, because a handle can occur more than once and the
    // newest record must win. Null means the handle is unknown.
    for (auto it = a.m_caches.rbegin(); it != a.m_caches.rend(); ++it) {
        if (EqualsNoCase((*it)->m_handle, handle)) return it->get();
    }
    return nullptr;
}
// Returns the newest cache that holds an open cursor with this handle. Unlike cache handles,
// cursor handles are compared with case, and closed cursors are passed over.
const CCache* WalkOpenCursor(const CCacheAnalysis& a, std::string_view cursor) {
    for (auto it = a.m_caches.rbegin(); it != a.m_caches.rend(); ++it) {
        const auto& cursors = (*it)->m_cursors;
        for (auto c = cursors.rbegin(); c != cursors.rend(); ++c) {
            if (c->m_handle == cursor && c->m_closeEntry == nullptr) return it->get();
        }
    }
    return nullptr;
}

// Before a line is fed, the expected target is found by walking the records; afterwards the
// operation counts must have changed there and nowhere else.
TEST_F(CacheAnalysisTest, IndexesAgreeWithWalkingEveryCacheAndCursor) {
    // Few handles, so that they collide often: 0A1 and 0a1 are the same cache, while C1 and c1
    // below are different cursors.
    const char* caches[] = {"0A1", "0a1", "0B2", "0C3", "0c3"};
    const char* cursors[] = {"C1", "C2", "c1", "C3"};
    // Repeated templates come up more often. The line with Nm:[ has 3 of the 14 places, so pending
    // operations are completed often enough.
    const char* templates[] = {
        "Entering jdeCacheInit Name:[N%s]",
        "Created new cache - hCache:[%s]",
        "Found existing cache",
        "hCache:[%s] Nm:[I%s] Recs:1",
        "hCache:[%s] Nm:[I%s] Recs:1",
        "hCache:[%s] Nm:[I%s] Recs:1",
        "Open Cursor Success hCursor:[%s] hCache:[%s]",
        "Open Cursor Success hCursor:[%s] hCache:[%s]",
        "Entering jdeCacheFetchPosition hCursor:[%s]",
        "Entering jdeCacheFetchPosition hCursor:[%s]",
        "Entering jdeCacheCloseCursor hCursor:[%s]",
        "Entering jdeCacheResetCursor hCursor:[%s]",
        "Entering jdeCacheAdd",
        "Entering jdeCacheTerminate",
    };
    // The fixed seed gives the same lines on each run, so a failing step can be reproduced.
    std::uint32_t seed = 12345;
    // The multiplication wraps modulo 2^32, and the low 8 bits are dropped because they repeat
    // with short periods. The first call turns 12345 into 87628868; shifted that is 342300, and
    // modulo 14 it picks template 0.
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int failedFetches = 0;
    for (int step = 0; step < 4000; ++step) {
        const std::size_t t = next(std::size(templates));
        // Templates 6 to 11 take a cursor handle first. This range must follow the order of the
        // templates, as the 5 below must follow the number of cache handles.
        const bool cursorLine = t >= 6 && t <= 11;
        const char* a = cursorLine ? cursors[next(std::size(cursors))] : caches[next(5)];
        const char* b = caches[next(5)];
        char line[128];
        // Both arguments are passed to all templates; printf-style functions ignore the ones a
        // format does not use.
        std::snprintf(line, sizeof line, templates[t], a, b);
        const std::string_view message = line;

        // Where the analysis must record the operation this line completes.
        const CCache* target = nullptr;
        bool expectNew = false;
        const bool named = message.find("Nm:[") != std::string_view::npos;
        // A pending fetch met by a line without Nm:[ has failed, so it goes by its cursor. This
        // must be read before Feed, which replaces the pending state.
        if (analysis.m_pendingKind == 6 && !named) {
            target = WalkOpenCursor(analysis, analysis.m_pendingCursor);
            failedFetches += target != nullptr;
        } else if (analysis.m_pendingKind != 0 && named) {
            target = WalkFindCache(analysis, CCacheAnalysis::Bracketed(message, "hCache:["));
            expectNew = target == nullptr;
        }
        // Kind 4 is completed without recording an operation, even when its cache is found.
        const bool records = target != nullptr && analysis.m_pendingKind != 4;
        // Keyed by address, which holds across the feed because the analysis keeps its caches by
        // pointer.
        std::map<const CCache*, std::size_t> before;
        for (const auto& c : analysis.m_caches)
            before[c.get()] = c->m_operations.size();
        const std::size_t count = analysis.m_caches.size();
        Feed(message);

        SCOPED_TRACE(std::to_string(step) + ": " + line);
        for (const auto& [cache, ops] : before) {
            const std::size_t added = records && cache == target ? 1 : 0;
            ASSERT_EQ(cache->m_operations.size(), ops + added);
        }
        // The new record stands at the old size of the list, since records are appended. The loop
        // above does not cover it, as it was not in the snapshot.
        if (expectNew) {
            ASSERT_GT(analysis.m_caches.size(), count);
            EXPECT_EQ(analysis.m_caches[count]->m_handle,
                      CCacheAnalysis::Bracketed(message, "hCache:["));
        }
    }
    EXPECT_GT(failedFetches, 50);  // the run did exercise the cursor search
}

}  // namespace
}  // namespace sondar
