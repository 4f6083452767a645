/*
 * Checks that the spans and marks built from a log lie where its lines say they do. A log text is
 * loaded into a document, the entries of each thread or user become a lane with a start on the
 * log's common clock, and the lane's spans are compared with expected output or with durations the
 * model measured itself. Small handwritten logs pin exact results rule by rule. Random, sample and
 * generated logs are checked only for general properties: spans nest, and their lengths agree with
 * the model.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "TestSupport.h"
#include "model/CallTree.h"
#include "model/SpanModel.h"

#ifdef SONDAR_HAVE_GEN
#include "JasLog.h"
#include "KernelLog.h"
#include "LogWriter.h"
#endif

namespace sondar {
namespace {

using test::KHeaderLine;
using test::KLine;
using test::LoadText;

// The lanes of a loaded log, each placed on the log's time axis.
struct Timeline {
    // Loading happens on construction and its result is kept in `ok`, so a test has to assert `ok`
    // before it looks at the lanes.
    explicit Timeline(const std::string& text) { ok = LoadText(doc, text); }
    const CLogModel& Model() const { return doc.Model(); }

    // Returns the entry lists that become lanes: one per user in a log of format 1, otherwise one
    // per thread, process by process. Lanes() relies on this order, since it pairs lists and start
    // times by position.
    std::vector<CCallTree::EntrySpan> Lists() const {
        std::vector<CCallTree::EntrySpan> lists;
        if (Model().m_format == 1) {
            for (const CJASUser* user : Model().m_usersByNumber)
                lists.emplace_back(user->m_entries);
        } else {
            for (const auto& p : Model().m_processes)
                for (const auto& t : p->m_threads)
                    lists.emplace_back(t->m_entries);
        }
        return lists;
    }
    // Works in two passes. The first picks one clock entry per list and notes its index in the
    // whole log; TimelineTimesAt then turns all those indexes into times on the common axis, and
    // each lane is built from its own start. A thread cannot tell from its own entries that
    // midnight passed before it first appeared, so the start has to come from the whole log.
    std::vector<CSpanLane> Lanes() const {
        const std::vector<CCallTree::EntrySpan> lists = Lists();
        std::vector<std::uint32_t> clockAt;
        for (const auto& list : lists)
            clockAt.push_back(list[CSpanLane::ClockEntry(list)]->m_index);
        const std::vector<std::uint64_t> starts = TimelineTimesAt(Model().m_entries, clockAt);
        std::vector<CSpanLane> lanes;
        for (std::size_t i = 0; i < lists.size(); ++i)
            lanes.push_back(
                CSpanLane::Build({Model().m_format, Model().m_hasUbe}, lists[i], starts[i]));
        return lanes;
    }
    // The lane of the thread with this id.
    CSpanLane Lane(std::uint32_t tid) const {
        // The thread id is compared with that of a lane's first entry, and the first match wins,
        // so a log that uses one id in two processes would give the lane listed first. Every call
        // builds all lanes again.
        for (const CSpanLane& lane : Lanes())
            if (!lane.Entries().empty() && lane.Entries().front()->m_tid == tid) return lane;
        // ASSERT macros cannot be used in a function that returns a value. This records the
        // failure and hands back an empty lane, so the caller carries on.
        ADD_FAILURE() << "no thread " << tid;
        return {};
    }

    CSondarDoc doc;
    bool ok = false;
};

// Times on the axis are microseconds since midnight of the log's first day: 9 * 3600 * 1,000,000
// is 32,400,000,000.
constexpr std::uint64_t kNine = 32'400'000'000ULL;      // 09:00:00 on the first day
constexpr std::uint64_t kElevenPm = 82'800'000'000ULL;  // 23:00:00 on the first day

// One line per span: depth, kind, start and end in microseconds after `base`,
// flags, and the first words of its entry's message.
std::string Print(const CSpanLane& lane, std::uint64_t base) {
    // Indexed by the value of SpanKind, so the order here has to follow that enum.
    static const char* const kKinds[] = {"call", "sql", "er", "ube"};
    std::string out;
    for (const CSpan& s : lane.Spans()) {
        // Twenty characters of the message, which is why the expected texts break off in the
        // middle of a word, as in "SELECT * FROM PRODDT".
        const std::string words(lane.Entry(s.m_entry).m_message.view().substr(0, 20));
        char line[160];
        // The casts make the arguments fit %llu on platforms where std::uint64_t is unsigned long.
        std::snprintf(
            line, sizeof line, "%u %s %llu-%llu%s%s%s %s\n", s.m_depth,
            kKinds[static_cast<int>(s.m_kind)], static_cast<unsigned long long>(s.m_start - base),
            static_cast<unsigned long long>(s.m_end - base), s.Unclosed() ? " unclosed" : "",
            s.Clamped() ? " clamped" : "", s.IsLevel() ? " level" : "", words.c_str());
        out += line;
    }
    return out;
}

// Only the BSFNLevel at the end follows `level`; the "from Level 1" in the middle is fixed text.
std::string Call(const std::string& name, int level) {
    return "Calling Business function " + name +
           " from Level 1 for JDE. Application Name [P1], "
           "Version [V1] (BSFNLevel = " +
           std::to_string(level) + ")";
}
// Function name and level have to equal those of a call for the return to close it. A value of 1
// also gives the line a warning mark, as the test of marks shows.
std::string Return(const std::string& name, int level, int value = 0) {
    return "Return value is " + std::to_string(value) + " for " + name +
           ". (BSFNLevel = " + std::to_string(level) + ")";
}

// Each small log with the exact spans of its first thread.
TEST(SpanModel, SmallLogsGiveExactSpans) {
    struct Case {
        const char* what;
        std::string log;
        // Subtracted from every time when printing, so the expected spans read as microseconds
        // after a round hour.
        std::uint64_t base;
        const char* spans;
    };
    // In the first row the statement starts at 200000 and its end line comes at 400000, but a call
    // opens at 300000 and lasts to 500000. Left alone, the two would overlap without nesting, so
    // the statement is cut to 300000 and flagged as clamped. In the row with the unmatched return,
    // C closes nothing; the return of A at 400000 also ends B, which is flagged as unclosed. D
    // opens on the last line and gets no length: 500000-500000.
    const Case cases[] = {
        {"a statement ended inside a call that starts before its end line",
         KHeaderLine(1, 2) + KLine("09:00:00.100000", 1, 2, "Entering JDB_FetchKeyed") +
             KLine("09:00:00.200000", 1, 2, "SELECT * FROM PRODDTA.F0101") +
             KLine("09:00:00.300000", 1, 2, Call("B1", 1)) +
             KLine("09:00:00.400000", 1, 2, "Exiting DBPerformRequest with Success") +
             KLine("09:00:00.500000", 1, 2, Return("B1", 1)),
         kNine,
         "0 sql 200000-300000 clamped SELECT * FROM PRODDT\n"
         "0 call 300000-500000 Calling Business fun\n"},
        {"a statement measured to the last of its two end lines",
         KHeaderLine(1, 2) + KLine("09:00:00.100000", 1, 2, "SELECT * FROM PRODDTA.F0101") +
             KLine("09:00:00.200000", 1, 2, "Exiting DBPerformRequest with Success") +
             KLine("09:00:00.250000", 1, 2, "Fetched the record") +
             KLine("09:00:00.400000", 1, 2, "Exiting DBPerformRequest with Success") +
             KLine("09:00:00.500000", 1, 2, Call("B1", 1)) +
             KLine("09:00:00.600000", 1, 2, Return("B1", 1)),
         kNine,
         "0 sql 100000-400000 SELECT * FROM PRODDT\n"
         "0 call 500000-600000 Calling Business fun\n"},
        {"statements without an end line, then a call",
         KHeaderLine(1, 2) + KLine("09:00:00.100000", 1, 2, "SELECT * FROM PRODDTA.F0101") +
             KLine("09:00:00.200000", 1, 2, "UPDATE PRODDTA.F4211 SET SDNXTR = 1") +
             KLine("09:00:00.300000", 1, 2, Call("B1", 1)) +
             KLine("09:00:00.400000", 1, 2, "Fetched the record") +
             KLine("09:00:00.500000", 1, 2, Return("B1", 1)),
         kNine,
         "0 sql 100000-200000 unclosed SELECT * FROM PRODDT\n"
         "0 sql 200000-300000 unclosed UPDATE PRODDTA.F4211\n"
         "0 call 300000-500000 Calling Business fun\n"},
        {"an event-rule block with two On levels",
         KHeaderLine(1, 2) +
             KLine("09:00:00.100000", 1, 2, "RT: >>>Beginning ER:\tButton Clicked\tForm: W01\t") +
             KLine("09:00:00.150000", 1, 2, "On Line 3 - If VA frm_A is equal to 1") +
             KLine("09:00:00.200000", 1, 2, Call("B1", 1)) +
             KLine("09:00:00.250000", 1, 2, Return("B1", 1)) +
             KLine("09:00:00.300000", 1, 2, "On Line 7 - Else") +
             KLine("09:00:00.350000", 1, 2, "SELECT * FROM PRODDTA.F0101") +
             KLine("09:00:00.360000", 1, 2, "Exiting DBPerformRequest with Success") +
             KLine("09:00:00.500000", 1, 2, "RT: <<<Finished  ER:\tButton Clicked\tForm: W01\t") +
             KLine("09:00:00.900000", 1, 2, Call("B2", 1)) +
             KLine("09:00:01.000000", 1, 2, Return("B2", 1)),
         kNine,
         "0 er 100000-500000 RT: >>>Beginning ER:\n"
         "1 er 150000-300000 level On Line 3 - If VA fr\n"
         "2 call 200000-250000 Calling Business fun\n"
         "1 er 300000-500000 level On Line 7 - Else\n"
         "2 sql 350000-360000 SELECT * FROM PRODDT\n"
         "0 call 900000-1000000 Calling Business fun\n"},
        {"a line without a time stamp inside a call late in the evening",
         KHeaderLine(0, 0) + KLine("23:00:00.100000", 0, 0, Call("B1", 1)) + "Jan 05\n" +
             KLine("23:00:00.500000", 0, 0, Return("B1", 1)),
         kElevenPm, "0 call 100000-500000 Calling Business fun\n"},
        {"returns that match the innermost open call of their function and level",
         KHeaderLine(1, 2) + KLine("09:00:00.100000", 1, 2, Call("A", 1)) +
             KLine("09:00:00.200000", 1, 2, Call("B", 2)) +
             KLine("09:00:00.300000", 1, 2, Return("C", 2)) +
             KLine("09:00:00.400000", 1, 2, Return("A", 1)) +
             KLine("09:00:00.500000", 1, 2, Call("D", 1)),
         kNine,
         "0 call 100000-400000 Calling Business fun\n"
         "1 call 200000-400000 unclosed Calling Business fun\n"
         "0 call 500000-500000 unclosed Calling Business fun\n"},
        {"a return that ends two open calls of its function at its level",
         KHeaderLine(1, 2) + KLine("09:00:00.100000", 1, 2, Call("A", 1)) +
             KLine("09:00:00.200000", 1, 2, Call("B", 2)) +
             KLine("09:00:00.300000", 1, 2, Call("A", 1)) +
             KLine("09:00:00.400000", 1, 2, Return("A", 1)),
         kNine,
         "0 call 100000-400000 Calling Business fun\n"
         "1 call 200000-400000 unclosed Calling Business fun\n"
         "2 call 300000-400000 Calling Business fun\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Timeline t(c.log);
        ASSERT_TRUE(t.ok);
        // The rows use different thread ids, so the id is taken from the first entry of the first
        // thread instead of being written into each row.
        EXPECT_EQ(Print(t.Lane(t.Model().m_format == 0 ? t.Lists()[0].front()->m_tid : 0), c.base),
                  c.spans);
    }
}

TEST(SpanModel, ClockCountsMidnightPerThreadAndIgnoresUntimedLines) {
    // Thread 2 crosses midnight; a line without a time between thread 3's
    // entries, late in the day, must not add a day to thread 3.
    const std::string log = KHeaderLine(1, 2) + KLine("23:59:59.000000", 1, 2, Call("A", 1)) +
                            KLine("23:00:00.000000", 1, 3, Call("B", 1)) + "Jan 05\n" +
                            KLine("23:00:02.000000", 1, 3, Return("B", 1)) +
                            KLine("00:00:01.000000", 1, 2, Return("A", 1)) +
                            KLine("00:00:02.000000", 1, 4, Call("C", 1)) +
                            KLine("00:00:03.000000", 1, 4, Return("C", 1));
    const Timeline t(log);
    ASSERT_TRUE(t.ok);
    const std::uint64_t day = 86'400'000'000ULL;
    // Returns start and end of a thread's only span. An empty lane gives a pair of zeros, so a
    // failed size check does not go on to index an empty vector.
    const auto span = [&](std::uint32_t tid) {
        const CSpanLane lane = t.Lane(tid);
        EXPECT_EQ(lane.Spans().size(), 1u);
        return lane.Spans().empty() ? std::pair<std::uint64_t, std::uint64_t>{}
                                    : std::pair{lane.Spans()[0].m_start, lane.Spans()[0].m_end};
    };
    // From 23:59:59 to 00:00:01 the clock reading falls, but the call lasts two seconds: it starts
    // one second before the day boundary and ends one second after it.
    EXPECT_EQ(span(2), std::pair(day - 1'000'000, day + 1'000'000));
    // In the log this thread's 23:00:00 follows directly on thread 2's 23:59:59. That step back
    // between threads must not count as a midnight, or the whole span would lie a day later.
    EXPECT_EQ(span(3), std::pair(kElevenPm, kElevenPm + 2'000'000));
    // A thread that first shows up after midnight starts on the second day.
    EXPECT_EQ(span(4), std::pair(day + 2'000'000, day + 3'000'000));
}

TEST(SpanModel, MarksAndUbeSections) {
    // Lines whose ninth character is "2" are UBE sections, each running to the next.
    const std::string log = KHeaderLine(0, 0) +
                            "Jan 05 12:00:00.100000 - 0/0 T\t--UBE--[2]-- R1 Do Section: A\n" +
                            KLine("12:00:00.200000", 0, 0, "ERROR: record locked") +
                            "Jan 05 12:00:00.300000 - 0/0 T\t--UBE--[2]-- R1 Do Section: B\n" +
                            KLine("12:00:00.400000", 0, 0, Call("B1", 1)) +
                            KLine("12:00:00.500000", 0, 0, Return("B1", 1, 1)) +
                            KLine("12:00:00.600000", 0, 0, "[SONDAR MESSAGE]Hello");
    const Timeline t(log);
    ASSERT_TRUE(t.ok);
    const CSpanLane lane = t.Lane(0);
    const std::uint64_t noon = 43'200'000'000ULL;
    // The first section ends where the second starts, and the second runs to the lane's last entry
    // at 600000. The error line inside the first section opens no span; it appears only as a mark.
    // The call lies inside the second section and so has depth 1.
    EXPECT_EQ(Print(lane, noon),
              "0 ube 100000-300000 Jan 05 12:00:00.1000\n"
              "0 ube 300000-600000 Jan 05 12:00:00.3000\n"
              "1 call 400000-500000 Calling Business fun\n");
    // The error line, the return with value 1 and the message line each give one mark, placed at
    // the time of their own line.
    std::vector<std::tuple<std::uint64_t, MarkKind>> marks;
    for (const CSpanMark& m : lane.Marks())
        marks.emplace_back(m.m_time - noon, m.m_kind);
    EXPECT_EQ(
        marks,
        (std::vector<std::tuple<std::uint64_t, MarkKind>>{
            {200000, MarkKind::Error}, {500000, MarkKind::Warning}, {600000, MarkKind::Marker}}));
}

TEST(SpanModel, JasStatementsAndObjectCallsLastUntilTheUsersNextEntry) {
    // Detection wants a few lines with the level column first.
    std::string log;
    for (int i = 0; i < 6; ++i)
        log += "22 Sep 2013 16:38:10,002 [INFO  ]  - [BASE]            E1 Web Runtime started\n";
    log +=
        "22 Sep 2013 16:38:10,240 [APP   ] JDE - [RUNTIME]         P1_W1, Event Starts : Post "
        "Dialog is Initialized\n"
        "22 Sep 2013 16:38:10,251 [DEBUG ] JDE - [JDBJ]            SELECT * FROM PRODDTA.F0101 "
        "WHERE ( ABAN8 = 1 )\n"
        "22 Sep 2013 16:38:10,263 [DEBUG ] JDE - [RUNTIME]         Object Called: B1.Decimals\n"
        "22 Sep 2013 16:38:11,000 [APP   ] JDE - [RUNTIME]         P1_W1, Event Ends:Post Dialog "
        "is Initialized\n";
    const Timeline t(log);
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.Model().m_format, 1u);
    const std::vector<CSpanLane> lanes = t.Lanes();
    // The start-up lines open no span, so the lane wanted is the first one that has any.
    const auto user = std::find_if(lanes.begin(), lanes.end(),
                                   [](const CSpanLane& l) { return !l.Spans().empty(); });
    ASSERT_NE(user, lanes.end());
    const std::uint64_t base = 59'890'000'000ULL;  // 16:38:10
    // Neither the statement nor the object call has an end line of its own. The statement runs
    // from 251000 to the user's next entry at 263000, and the object call from there to the end of
    // the event at 1000000. Both lie inside the event block and have depth 1.
    EXPECT_EQ(Print(*user, base),
              "0 er 240000-1000000 P1_W1, Event Starts \n"
              "1 sql 251000-263000 SELECT * FROM PRODDT\n"
              "1 call 263000-1000000 Object Called: B1.De\n");
}

// Spans of a lane nest or follow each other: sorted by start (the longer of
// two with one start first), each one ends within every span still open.
void ExpectNested(const CSpanLane& lane) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    for (const CSpan& s : lane.Spans()) {
        // A failed ASSERT leaves this function only, so the caller goes on with its other checks.
        ASSERT_LE(s.m_start, s.m_end);
        ASSERT_GE(s.m_start, lane.Start());
        ASSERT_LE(s.m_end, lane.End());
        spans.emplace_back(s.m_start, s.m_end);
    }
    // With one common start the longer span must come first, so that the outer one is on the stack
    // before the inner one is tested against it.
    std::stable_sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    std::vector<std::uint64_t> open;
    for (const auto& [start, end] : spans) {
        // `open` is a stack of the end times of enclosing spans. Those that ended by this start
        // are dropped, and the new span must then fit inside the top one. With 100-400, 200-400
        // and 500-500, the second fits in the first, and both are dropped before the third. The
        // last condition matters for a span of no length at the very end of an open one, such as
        // 400-400 after 200-400: it is tested against that span, not against the one around it.
        while (!open.empty() && open.back() <= start && open.back() != end)
            open.pop_back();
        ASSERT_TRUE(open.empty() || end <= open.back()) << "span " << start << "-" << end;
        open.push_back(end);
    }
}

// Every span nests; a statement lasts what the model measured unless it says
// it was clamped or unclosed; a call closed by its own return lasts what the
// call statistics measured.
void ExpectTruthful(const Timeline& t, std::size_t& statements, std::size_t& calls) {
    // The two counters are added to and not reset, so a caller can require that enough spans were
    // really compared and not all passed over by the exceptions below.
    for (const CSpanLane& lane : t.Lanes()) {
        ExpectNested(lane);
        for (const CSpan& s : lane.Spans()) {
            const CLogDetail& e = lane.Entry(s.m_entry);
            // A length can be checked only if the span was closed by an entry of its own; an
            // unclosed or clamped span ends where something else made it end.
            if (s.Unclosed() || s.Clamped() || s.m_endEntry == CSpan::kNone) continue;
            // Without a time stamp on both the opening and the closing entry there is no measured
            // length to compare with.
            if (!HasOwnTime(e) || !HasOwnTime(lane.Entry(s.m_endEntry))) continue;
            // A clock that steps back a little holds on the timeline, where
            // the elapsed-time rule counts most of a day.
            bool steppedBack = false;
            std::uint64_t previous = e.m_timeOfDay;
            // Walks the lane from the opening entry to the closing one and looks for a time lower
            // than the one before. A midnight inside the span counts as such a step too, because
            // the time of day starts again there, so those spans are not compared either.
            for (std::uint32_t p = s.m_entry; p <= s.m_endEntry; ++p) {
                const CLogDetail& between = lane.Entry(p);
                // An entry without its own time must not become `previous`, or the next timed
                // entry would be judged against a time that was not in the log.
                if (!HasOwnTime(between)) continue;
                steppedBack = steppedBack || between.m_timeOfDay < previous;
                previous = between.m_timeOfDay;
            }
            if (steppedBack) continue;
            const float seconds = MicrosToSeconds(s.m_end - s.m_start);
            if (s.m_kind == SpanKind::Sql) {
                // Exact equality of floats is intended: both sides must come from the same number
                // of microseconds, so a tolerance would only hide a difference.
                EXPECT_EQ(seconds, e.m_duration) << e.m_message.view();
                ++statements;
            } else if (e.m_kind == EntryKind::BsfnCall && e.m_duration > 0.0f) {
                // Calls for which the model holds no positive duration are neither compared nor
                // counted.
                EXPECT_EQ(seconds, e.m_duration) << e.m_message.view();
                ++calls;
            }
        }
    }
}

// Logs built at random from a few lines that stress the rules: calls and
// returns that may not match, statements with zero to two end lines, blocks
// with On levels, lines without a time, steps back in time.
std::string RandomLog(std::uint64_t seed) {
    // The seed alone decides the text, so the seed shown with a failure is enough to build the
    // same log again.
    test::XorShift random(seed);
    std::string log = KHeaderLine(1, 1);
    // The start lies between 82,000 and 86,000 seconds into the day, that is from 22:46:40 to
    // 23:53:20.
    std::uint64_t t = 82'000'000'000ULL + random.Below(4'000'000'000ULL);
    for (int i = 0; i < 400; ++i) {
        t += random.Below(300'000);
        // About one line in fifty steps back, by less than two seconds. The minimum keeps the
        // unsigned `t` from wrapping round below zero.
        if (random.Below(50) == 0) t -= std::min<std::uint64_t>(t, random.Below(2'000'000));
        t %= 86'400'000'000ULL;
        char time[32];
        // Splits the microseconds into the fields of a time stamp: 82,000,000,000 becomes
        // 22:46:40.000000.
        std::snprintf(time, sizeof time, "%02llu:%02llu:%02llu.%06llu",
                      static_cast<unsigned long long>(t / 3'600'000'000ULL),
                      static_cast<unsigned long long>(t / 60'000'000 % 60),
                      static_cast<unsigned long long>(t / 1'000'000 % 60),
                      static_cast<unsigned long long>(t % 1'000'000));
        const unsigned tid = 1 + static_cast<unsigned>(random.Below(3));
        // Four names and three levels make twelve combinations on each thread, few enough that a
        // return sometimes meets its call and often does not.
        const std::string name(1, static_cast<char>('A' + random.Below(4)));
        const int level = 1 + static_cast<int>(random.Below(3));
        std::string message;
        // Eleven equally likely draws, of which calls and returns get two each and every other
        // kind of line one.
        switch (random.Below(11)) {
            case 0:
            case 1:
                message = Call(name, level);
                break;
            case 2:
            case 3:
                message = Return(name, level, static_cast<int>(random.Below(3)));
                break;
            case 4:
                message = "SELECT * FROM PRODDTA.F0101";
                break;
            case 5:
                message = "Exiting DBPerformRequest with Success";
                break;
            case 6:
                message = "RT: >>>Beginning ER:\tButton Clicked\tForm: W01\t";
                break;
            case 7:
                message = "RT: <<<Finished  ER:\tButton Clicked\tForm: W01\t";
                break;
            case 8:
                message = "On Line 1 - If VA frm_A is equal to 1";
                break;
            case 9:
                // This line carries no time and belongs to no chosen thread, so it is added as it
                // stands, and the `continue` skips the common line building below.
                log += "Jan 05\n";
                continue;
            default:
                message = "ERROR: record locked";
                break;
        }
        log += KLine(time, 1, tid, message);
    }
    return log;
}

TEST(SpanModel, RandomLogsNestAndMatchTheModel) {
    std::size_t statements = 0;
    std::size_t calls = 0;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        const Timeline t(RandomLog(seed));
        ASSERT_TRUE(t.ok);
        ExpectTruthful(t, statements, calls);
    }
    // Guards against a test that passes because hardly any statement was compared. The count is
    // the sum over all sixty seeds.
    EXPECT_GT(statements, 100u);
}

TEST(SpanModel, SamplesNestAndMatchTheModel) {
    for (const char* name : {"kernel-sample.log", "jas-sample.log"}) {
        SCOPED_TRACE(name);
        // Opened as binary so that the loader gets the line ends exactly as they are in the file.
        std::ifstream in(std::string(SONDAR_SAMPLES) + "/" + name, std::ios::binary);
        ASSERT_TRUE(in);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const Timeline t(bytes.str());
        ASSERT_TRUE(t.ok);
        // Counted afresh for each sample, so both logs have to yield compared statements and one
        // cannot make up for the other.
        std::size_t statements = 0;
        std::size_t calls = 0;
        ExpectTruthful(t, statements, calls);
        EXPECT_GT(statements, 3u);
    }
}

#ifdef SONDAR_HAVE_GEN
TEST(SpanModel, GeneratedLogsNestAndMatchTheModel) {
    for (const bool jas : {false, true}) {
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << (jas ? "jas" : "kernel") << " seed " << seed);
            std::string text;
            {
                // The writer fills `text` and lives only in this inner block, so it is gone before
                // the text is loaded.
                gen::LogWriter out(text, 2 << 20);
                if (jas) {
                    gen::WriteJasLog(out, seed, 2 << 20, gen::JasLogOptions{});
                } else {
                    gen::WriteKernelLog(out, seed, 2 << 20);
                }
            }
            const Timeline t(text);
            ASSERT_TRUE(t.ok);
            std::size_t statements = 0;
            std::size_t calls = 0;
            ExpectTruthful(t, statements, calls);
            EXPECT_GT(statements, 100u);
            // Only kernel logs must yield compared calls. An object call in a JAS log lasts until
            // the user's next entry and has no return line to measure it by.
            if (!jas) {
                EXPECT_GT(calls, 100u);
            }
        }
    }
}
#endif

}  // namespace
}  // namespace sondar
