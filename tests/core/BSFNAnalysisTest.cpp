/*
 * Feeds hand-made call and return lines to CBSFNAnalysis and checks the names, times and long
 * calls it derives. BsfnLog builds and owns the entries; the fixture's analysis takes them one by
 * one in log order, since a return can only close calls added before it. Totals are kept per
 * function name, while the elapsed seconds are written back into the call entry, which several
 * analyses may share. The first tests cover only the parsing of message text. The last one plays
 * scripts against a simple reference walk and compares every figure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "analysis/BSFNAnalysis.h"
#include "base/LogDetail.h"
#include "base/TextStore.h"
#include "shell/AnalysisSettings.h"

namespace sondar {
namespace {

// Times in these tests are microseconds of the day, so this is one second.
constexpr std::uint64_t kSecond = 1'000'000;

// Entries with stable addresses and texts in an arena, as a document keeps them.
class BsfnLog {
public:
    // A deque does not move its elements when it grows at the end, so the pointer returned here
    // stays valid as more entries follow. The text is stored in the arena because callers often
    // pass a temporary string.
    CLogDetail* Add(EntryKind kind, std::uint64_t time, std::string_view message) {
        CLogDetail& e = m_entries.emplace_back();
        e.m_kind = kind;
        e.m_timeOfDay = time;
        e.m_message = m_arena.Store(message);
        return &e;
    }
    // Only the number in the BSFNLevel marker follows the argument; "from Level 1" is constant
    // text that stands in the line for deeper calls too.
    CLogDetail* Call(std::string_view name, int level, std::uint64_t time) {
        return Add(EntryKind::BsfnCall, time,
                   "Calling Business function " + std::string(name) +
                       " from Level 1 for JDE. Application Name [P4210], Version [ZJDE0001] "
                       "(BSFNLevel = " +
                       std::to_string(level) + ")");
    }
    // The name must match that of the call exactly, and the level too, or the return closes
    // nothing.
    CLogDetail* Return(std::string_view name, int level, std::uint64_t time) {
        return Add(EntryKind::BsfnReturn, time,
                   "Return value is 0 for " + std::string(name) +
                       ". (BSFNLevel = " + std::to_string(level) + ")");
    }

private:
    TextArena m_arena;
    std::deque<CLogDetail> m_entries;
};

class BSFNAnalysisTest : public ::testing::Test {
protected:
    // A fresh analysis in place of the fixture's, measuring with `threshold`.
    void RemakeWithThreshold(float threshold) {
        // The threshold has to be set before the analysis is built from the settings. The new
        // analysis takes the place of the old one inside the optional, so the reference `analysis`
        // now means the new one, and the entries added before are forgotten.
        settings.m_threshold = threshold;
        m_made.emplace(settings);
    }
    AnalysisSettings settings;
    // Members are initialised in the order they are declared, so settings must come before m_made,
    // and m_made before the reference to its content.
    std::optional<CBSFNAnalysis> m_made{std::in_place, settings};
    CBSFNAnalysis& analysis = *m_made;
    BsfnLog log;

    // Gives the record itself and not a copy, so a test can hold on to it and see the effect of
    // entries added later.
    const CBSFNAnalysis::CBSFN& Function(const std::string& name) {
        auto it = analysis.m_functions.find(name);
        EXPECT_NE(it, analysis.m_functions.end()) << name;
        return it->second;
    }
    // Copies the list in its own order, front first, so tests can compare the order as well as the
    // members.
    std::vector<CLogDetail*> LongCalls() const {
        return {analysis.m_longCalls.begin(), analysis.m_longCalls.end()};
    }
};

// Each message goes through all three parsers, so a case also states what the parser meant for the
// other kind of line makes of it.
struct NameCase {
    const char* message;
    const char* call;
    const char* ret;
    std::int32_t level;
};

TEST(BSFNNames, CallReturnAndLevelFromKernelMessages) {
    // ReturnName on a call line gives the user, "JDE" or "USERID", since that is the word after
    // "for". A return name needs a blank behind it, and the dots before that blank are dropped:
    // "B1111111... (" gives B1111111, but a line ending in "B1111111." gives nothing. Levels too
    // large for 32 bits stop at the nearest limit, so 99999999999 becomes 2147483647.
    const NameCase cases[] = {
        // Lines of the published kernel traces, as they stand in the log.
        {"Calling Business function LoadConfirmEditLine from Level 1 for JDE. Application Name "
         "[P49640], Version [ZJDE0001] (BSFNLevel = 1) ",
         "LoadConfirmEditLine", "JDE", 1},
        {" Calling Business function F4111EditLine from LoadConfirmEditLine for JDE. Application "
         "Name [P49640], Version [ZJDE0001] (BSFNLevel = 2) ",
         "F4111EditLine", "JDE", 2},
        {"         Calling Business function VerifyQuantityCostExtended from F4312EditLine for "
         "USERID. Application Name [R47071], Version [ZJDE0001] (BSFNLevel = 2)",
         "VerifyQuantityCostExtended", "USERID", 2},
        {" Return value is 2 for VerifyQuantityCostExtended. (BSFNLevel = 4)", "",
         "VerifyQuantityCostExtended", 4},
        {" Return value is 0 for GetUDC. (BSFNLevel = 4) ", "", "GetUDC", 4},
        {"Calling Business function GetEnvironmentValue from DetermineTransportationInterface "
         "for UserID. Application Name [P4210], Version [ZJDE0001] (BSFNLevel = 4) ",
         "GetEnvironmentValue", "UserID", 4},
        // No blank after the name: the name is empty.
        {"Calling Business function B1234567", "", "", 0},
        {"Calling Business function", "", "", 0},
        {"Return value is 0 for B1111111. (BSFNLevel = 1)", "", "B1111111", 1},
        {"Return value is 0 for B1111111... (BSFNLevel = 1)", "", "B1111111", 1},
        {"Return value is 0 for B1111111.", "", "", 0},
        {"Return value is 0 for . (BSFNLevel = 7)", "", "", 7},
        {"Return value is 0 B1111111 (BSFNLevel = 1)", "", "", 1},
        // The name starts 26 characters after the phrase, whatever stands there.
        {"Calling Business functionXB7 next", "B7", "", 0},
        {"Calling Business function  B7 next", "", "", 0},
        // The level: leading integer after the marker, ")" optional.
        {"x (BSFNLevel = 12", "", "", 12},
        {"x (BSFNLevel =   -3)", "", "", -3},
        {"x (BSFNLevel = +5x)", "", "", 5},
        {"x (BSFNLevel = )", "", "", 0},
        {"x (BSFNLevel = abc)", "", "", 0},
        {"x (BSFNLevel=1)", "", "", 0},
        {"x (BSFNLevel = 99999999999)", "", "", 2147483647},
        {"x (BSFNLevel = -99999999999)", "", "", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(CBSFNAnalysis::CallName(c.message), c.call);
        EXPECT_EQ(CBSFNAnalysis::ReturnName(c.message), c.ret);
        EXPECT_EQ(CBSFNAnalysis::Level(c.message), c.level);
    }
}

// Both values are read from between square brackets. Empty brackets, a missing part and an
// unclosed bracket all give an empty text, so a caller cannot tell them apart.
TEST(BSFNNames, ApplicationAndVersionOfACallLine) {
    struct Case {
        std::string_view message, application, version;
    };
    const Case cases[] = {
        {"Calling Business function GetUDC from F4211FSEditLine for UserID. Application Name "
         "[P4210], Version [ZJDE0001] (BSFNLevel = 2)",
         "P4210", "ZJDE0001"},
        {"Calling Business function X from Level 1 for JDE. Application Name [], Version [] "
         "(BSFNLevel = 1)",
         "", ""},
        {"Calling Business function X from Level 1 for JDE. (BSFNLevel = 1)", "", ""},
        // An unclosed bracket gives nothing rather than the rest of the line.
        {"Calling Business function X. Application Name [P4210", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(CBSFNAnalysis::Application(c.message), c.application);
        EXPECT_EQ(CBSFNAnalysis::Version(c.message), c.version);
    }
}

TEST(BSFNNames, ObjectCallNameFromJasMessages) {
    // "Object Called: " is 15 characters long, and the name is what follows the first dot after
    // it, or all of the rest if there is no dot. So "a.b.X" gives "b.X". With "--> " in front,
    // position 15 falls inside "Called", which is why "--> Object Called: Fn" gives "ed: Fn".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Object Called: a.b.X", "b.X"},
        {"Object Called: X12", "X12"},
        // Messages of the published JAS log.
        {"Object Called: F4211.F4211_CURRENCY", "F4211_CURRENCY"},
        {"Object Called: B1100007.DecimalsTriggerGetbyCOCRCD", "DecimalsTriggerGetbyCOCRCD"},
        {"Object Called:", ""},
        {"Object Called: ", ""},
        {"Object Called:  x", " x"},
        {"Object Called: trailing.", ""},
        // The text is taken from position 15 wherever the marker stands.
        {"--> Object Called: B1.Fn", "Fn"},
        {"--> Object Called: Fn", "ed: Fn"},
        {"Executing TER F4211_CURRENCY inline:", ""},
    };
    for (const auto& [message, name] : cases) {
        EXPECT_EQ(CBSFNAnalysis::ObjectCallName(message), name) << message;
    }
}

// Two calls that return after 300 and 100 microseconds and a third that stays open show how each
// figure treats an open call.
TEST_F(BSFNAnalysisTest, MeasuresMatchedCalls) {
    CLogDetail* first = log.Call("GetUDC", 1, 10 * kSecond);
    analysis.AddEntry(first);
    analysis.AddEntry(log.Return("GetUDC", 1, 10 * kSecond + 300));
    CLogDetail* second = log.Call("GetUDC", 1, 11 * kSecond);
    analysis.AddEntry(second);
    analysis.AddEntry(log.Return("GetUDC", 1, 11 * kSecond + 100));
    analysis.AddEntry(log.Call("GetUDC", 1, 12 * kSecond));  // never returns

    const auto& f = Function("GetUDC");
    EXPECT_EQ(f.m_name, "GetUDC");
    EXPECT_EQ(f.m_instances.size(), 3u);
    // 300 + 100; the open call adds no time.
    EXPECT_EQ(f.m_total, 400u);
    EXPECT_EQ(f.m_longest, 300u);
    EXPECT_EQ(f.m_shortest, 100u);
    // 400 / 3 is 133.33, cut to whole microseconds.
    EXPECT_EQ(AverageMicros(f), 133u);  // the open call counts as a call
    // The entry holds seconds as a float, while the function's record counts whole microseconds.
    EXPECT_FLOAT_EQ(first->m_duration, 0.0003f);
    EXPECT_FLOAT_EQ(second->m_duration, 0.0001f);
    // An end of zero is the mark of a call still open.
    EXPECT_EQ(f.m_instances[2].m_end, 0u);
    EXPECT_TRUE(analysis.m_longCalls.empty());
}

TEST_F(BSFNAnalysisTest, ManyFunctionsEachMatchTheirOwnReturns) {
    // Enough names to grow the lookup several times, all open at once, returned
    // in reverse, then called again once the lookup has grown.
    constexpr int kNames = 300;
    // 7919 and 100003 have no common factor, so the 300 names are all different and come in
    // scattered order: 13 gives 102947 % 100003, which is B2944.
    const auto name = [](int i) { return "B" + std::to_string(i * 7919 % 100003); };
    for (int round = 0; round < 2; ++round) {
        // The first round ends at second 601 and the second begins at 1001, so time runs forward
        // throughout.
        for (int i = 0; i < kNames; ++i)
            analysis.AddEntry(log.Call(name(i), 1, (round * 1000 + i + 1) * kSecond));
        for (int i = kNames - 1; i >= 0; --i)
            analysis.AddEntry(
                log.Return(name(i), 1, (round * 1000 + 2 * kNames - i + 1) * kSecond));
    }
    ASSERT_EQ(analysis.m_functions.size(), static_cast<std::size_t>(kNames));
    for (int i = 0; i < kNames; ++i) {
        const auto& f = Function(name(i));
        ASSERT_EQ(f.m_instances.size(), 2u) << name(i);
        // Name i is called at second i + 1 and returns at 601 - i, which is 600 - 2i seconds per
        // round. For i = 0 that makes 600 twice, 1200 in all; for i = 299 it makes 2 twice, or 4.
        EXPECT_EQ(f.m_total, 2 * (2 * kNames - 2 * i) * kSecond) << name(i);
    }
}

// A return whose call is not in the log still creates the function's record, but adds no instance.
// The average must then be zero and not a division by zero calls.
TEST_F(BSFNAnalysisTest, ReturnWithoutCallMakesAnEmptyRecord) {
    analysis.AddEntry(log.Return("B1111111", 1, 5 * kSecond));
    const auto& f = Function("B1111111");
    EXPECT_TRUE(f.m_instances.empty());
    EXPECT_EQ(f.m_total, 0u);
    EXPECT_EQ(f.m_longest, 0u);
    EXPECT_EQ(f.m_shortest, 0u);
    EXPECT_EQ(AverageMicros(f), 0u);
}

TEST_F(BSFNAnalysisTest, OneReturnClosesEveryOpenCallAtItsLevel) {
    // Half a second, so that both calls closed below, of one and two seconds, count as long.
    RemakeWithThreshold(0.5f);
    CLogDetail* older = log.Call("F4211", 2, 1 * kSecond);
    CLogDetail* newer = log.Call("F4211", 2, 2 * kSecond);
    CLogDetail* outer = log.Call("F4211", 1, 1 * kSecond);
    analysis.AddEntry(older);
    analysis.AddEntry(newer);
    analysis.AddEntry(outer);
    analysis.AddEntry(log.Return("F4211", 3, 3 * kSecond));  // another level: closes nothing
    EXPECT_EQ(Function("F4211").m_total, 0u);

    // Both open calls at level 2 end at second 3: 3 - 1 = 2 and 3 - 2 = 1, together 3. The call at
    // level 1 stays untouched.
    analysis.AddEntry(log.Return("F4211", 2, 3 * kSecond));
    const auto& f = Function("F4211");
    EXPECT_FLOAT_EQ(older->m_duration, 2.0f);
    EXPECT_FLOAT_EQ(newer->m_duration, 1.0f);
    EXPECT_EQ(outer->m_duration, 0.0f);
    EXPECT_EQ(f.m_total, 3 * kSecond);
    EXPECT_EQ(f.m_shortest, 1 * kSecond);
    EXPECT_EQ(f.m_longest, 2 * kSecond);
    // Walked newest first, each put at the front: the oldest call stands first.
    EXPECT_EQ(LongCalls(), (std::vector<CLogDetail*>{older, newer}));

    analysis.AddEntry(log.Return("F4211", 2, 4 * kSecond));  // nothing open any more
    EXPECT_EQ(f.m_total, 3 * kSecond);
    // Instances stand in the order they were added, so index 2 is the outer call at level 1, still
    // open.
    EXPECT_EQ(f.m_instances[2].m_end, 0u);
}

TEST_F(BSFNAnalysisTest, TimesFollowTheElapsedRule) {
    // 12:59:59 to 01:00:01 is a step back, measured with the one rule.
    CLogDetail* wrap = log.Call("B1", 1, TimeOfDay(12, 59, 59, 0));
    analysis.AddEntry(wrap);
    analysis.AddEntry(log.Return("B1", 1, TimeOfDay(1, 0, 1, 0)));
    // The end lies before the start on the clock, so a plain unsigned subtraction would wrap to a
    // huge number. The expected value is the end time, 3,601,000,000, plus 999,999.
    EXPECT_EQ(Function("B1").m_total, 3'601'999'999u);

    // A zero elapsed time leaves the shortest unset, so the next one takes it.
    analysis.AddEntry(log.Call("B2", 1, 7 * kSecond));
    analysis.AddEntry(log.Return("B2", 1, 7 * kSecond));
    analysis.AddEntry(log.Call("B2", 1, 8 * kSecond));
    analysis.AddEntry(log.Return("B2", 1, 8 * kSecond + 5));
    // Zero means "not set" for the shortest time, so the elapsed zero of the first pair does not
    // stick and the 5 microseconds of the second pair take its place.
    EXPECT_EQ(Function("B2").m_shortest, 5u);

    // A call at midnight has no start: closed without a time.
    CLogDetail* midnight = log.Call("B3", 1, 0);
    analysis.AddEntry(midnight);
    analysis.AddEntry(log.Return("B3", 1, 9 * kSecond));
    const auto& b3 = Function("B3");
    // The call gets its end and no later return can match it, but a start of zero is not treated
    // as a time, so total, shortest and duration stay zero.
    EXPECT_EQ(b3.m_instances[0].m_end, 9 * kSecond);
    EXPECT_EQ(b3.m_total, 0u);
    EXPECT_EQ(b3.m_shortest, 0u);
    EXPECT_EQ(midnight->m_duration, 0.0f);
}

// One second exactly is not long under the fixture's own settings, but one microsecond more is. A
// float near 1 still tells these two apart.
TEST_F(BSFNAnalysisTest, LongMeansStrictlyAboveTheThresholdItWasMadeWith) {
    CLogDetail* exact = log.Call("B1", 1, 10 * kSecond);
    CLogDetail* above = log.Call("B2", 1, 10 * kSecond);
    CLogDetail* later = log.Call("B3", 1, 10 * kSecond);
    for (CLogDetail* call : {exact, above, later})
        analysis.AddEntry(call);
    analysis.AddEntry(log.Return("B1", 1, 11 * kSecond));
    analysis.AddEntry(log.Return("B2", 1, 11 * kSecond + 1));
    EXPECT_EQ(LongCalls(), (std::vector<CLogDetail*>{above}));

    // Three seconds are not long for an analysis made with a threshold of five.
    RemakeWithThreshold(5.0f);
    // This call was not given to the first analysis, so its three seconds are judged only by the
    // threshold of five.
    analysis.AddEntry(later);
    analysis.AddEntry(log.Return("B3", 1, 13 * kSecond));
    EXPECT_FLOAT_EQ(later->m_duration, 3.0f);
    EXPECT_TRUE(LongCalls().empty());
}

TEST_F(BSFNAnalysisTest, NamesAreExactAndMayBeEmpty) {
    analysis.AddEntry(log.Add(EntryKind::BsfnCall, kSecond, "Calling Business function B1234567"));
    analysis.AddEntry(log.Call("getudc", 1, kSecond));
    analysis.AddEntry(log.Call("GetUDC", 1, kSecond));
    // The names are the empty one, getudc and GetUDC: upper and lower case make different
    // functions, and a name that cannot be read is filed under the empty text rather than dropped.
    EXPECT_EQ(analysis.m_functions.size(), 3u);
    EXPECT_EQ(Function("").m_instances.size(), 1u);

    // Without a level marker the call sits at level 0 and only a level-0 return closes it.
    analysis.AddEntry(log.Add(EntryKind::BsfnCall, kSecond, "Calling Business function B9 x"));
    // The call has level 0 and this return level 1, so it closes nothing.
    analysis.AddEntry(log.Return("B9", 1, 2 * kSecond));
    EXPECT_EQ(Function("B9").m_total, 0u);
    analysis.AddEntry(log.Add(EntryKind::BsfnReturn, 3 * kSecond, "Return value is 0 for B9. "));
    // Called at second 1 and closed at second 3 by the return that has no marker either.
    EXPECT_EQ(Function("B9").m_total, 2 * kSecond);
}

// A JAS log has no return line for such a call, so the time of the entry after it serves as the
// end: 12 - 10 = 2 seconds.
TEST_F(BSFNAnalysisTest, JasObjectCallsOpenAtLevelOneAndCloseOnTheNextEntry) {
    CLogDetail* call = log.Add(EntryKind::JasObjectCall, 10 * kSecond,
                               "Object Called: B1100007.DecimalsTriggerGetbyCOCRCD");
    analysis.AddObjectCall(call);
    const CLogDetail* next = log.Add(EntryKind::Plain, 12 * kSecond, "Executing TER inline:");
    // The caller names both entries, so there is no search by name and level through a return
    // message, and the following entry may be of a different kind.
    analysis.CloseObjectCall(call, next);
    const auto& f = Function("DecimalsTriggerGetbyCOCRCD");
    ASSERT_EQ(f.m_instances.size(), 1u);
    EXPECT_EQ(f.m_instances[0].m_level, 1);
    EXPECT_EQ(f.m_total, 2 * kSecond);
    EXPECT_FLOAT_EQ(call->m_duration, 2.0f);
    EXPECT_EQ(LongCalls(), (std::vector<CLogDetail*>{call}));
}

// The process and thread analyses share the call entries but keep their own records, so the order
// in which they see a return decides which duration stays in the entry.
TEST_F(BSFNAnalysisTest, ProcessAnalysisMatchesAcrossThreads) {
    // Thread A and B call the same function at the same level; the process
    // analysis sees both, the thread analysis only its own.
    CBSFNAnalysis threadB(settings);
    CLogDetail* callA = log.Call("B1", 1, 1 * kSecond);
    CLogDetail* callB = log.Call("B1", 1, 2 * kSecond);
    analysis.AddEntry(callA);
    analysis.AddEntry(callB);
    threadB.AddEntry(callB);
    // In the process, A's call took 4 - 1 = 3 seconds and B's 4 - 2 = 2, which makes the total of
    // 5 checked below.
    analysis.AddEntry(log.Return("B1", 1, 4 * kSecond));  // A's return closes B's call too
    EXPECT_FLOAT_EQ(callB->m_duration, 2.0f);
    CLogDetail* returnB = log.Return("B1", 1, 5 * kSecond);
    analysis.AddEntry(returnB);
    // For the thread, B's call is still open and lasts 5 - 2 = 3 seconds. Because the thread comes
    // after the process, its 3 replaces the 2 in the shared entry.
    threadB.AddEntry(returnB);
    EXPECT_EQ(Function("B1").m_total, 5 * kSecond);  // nothing more in the process
    EXPECT_FLOAT_EQ(callB->m_duration, 3.0f);        // the thread's value stays
}

// A key may carry the name alone (a line-by-line read, JAS), the name
// interned in the document's pool (a reading thread), and for a thread the
// process' record too: however a call is keyed, a name has one record, even
// when two names share a hash.
TEST_F(BSFNAnalysisTest, AFunctionHasOneRecordHoweverItsKeysNameIt) {
    TextArena arena;
    TextPool pool(arena);
    const Text b1 = pool.Intern("B1");
    const Text b2 = pool.Intern("B2");
    const auto key = [](const Text& name, bool interned) {
        CBSFNAnalysis::Key k;
        k.name = name.view();
        k.level = 1;
        // With equal hashes, only a comparison of the names themselves can keep the two functions
        // apart.
        k.hash = 7;  // one hash for both names
        // Without this the id keeps its default, and the name has to be found by its text.
        if (interned) k.nameId = name.id();
        return k;
    };
    CBSFNAnalysis thread(settings);
    struct Step {
        const Text* name;
        bool interned;
    };
    // B1 is first seen by text and later by id, B2 the other way round, so a record made from one
    // kind of key must be found by the other. Each name comes three times.
    const Step steps[] = {{&b1, false}, {&b2, true}, {&b1, true},
                          {&b2, false}, {&b1, true}, {&b2, true}};
    std::uint64_t time = kSecond;
    for (const Step& step : steps) {
        CLogDetail* call = log.Call(step.name->view(), 1, time++);
        CBSFNAnalysis::Key k = key(*step.name, step.interned);
        // The process goes first because the record it returns is put into the key that the thread
        // then uses.
        k.processFunction = analysis.AddEntry(call, k);
        ASSERT_NE(k.processFunction, nullptr);
        EXPECT_EQ(k.processFunction->m_name, step.name->view());
        // The thread must keep a record of its own under this name, even though the key carries
        // the one of the process.
        EXPECT_EQ(thread.AddEntry(call, k)->m_name, step.name->view());
    }
    for (const CBSFNAnalysis* a : {&analysis, &thread}) {
        // A third record would mean that some key failed to find the function it names.
        ASSERT_EQ(a->m_functions.size(), 2u);
        EXPECT_EQ(a->m_functions.at("B1").m_instances.size(), 3u);
        EXPECT_EQ(a->m_functions.at("B2").m_instances.size(), 3u);
    }
}

// An end of zero means open, so a return at time zero cannot mark a call as closed. The calls pile
// up until a return with another time arrives.
TEST_F(BSFNAnalysisTest, ReturnsAtMidnightLeaveCallsAtMidnightOpen) {
    // Pairs at 00:00:00.000000: no return closes anything, nothing is measured.
    constexpr int kPairs = 2000;
    for (int i = 0; i < kPairs; ++i) {
        analysis.AddEntry(log.Call("B1", 1, 0));
        analysis.AddEntry(log.Return("B1", 1, 0));
    }
    const auto& f = Function("B1");
    ASSERT_EQ(f.m_instances.size(), std::size_t{kPairs});
    for (const auto& instance : f.m_instances)
        ASSERT_EQ(instance.m_end, 0u);
    EXPECT_EQ(f.m_total, 0u);
    EXPECT_EQ(f.m_shortest, 0u);
    EXPECT_TRUE(LongCalls().empty());

    // The first timed return closes every one of them, still without a time.
    analysis.AddEntry(log.Return("B1", 1, 7 * kSecond));
    // One return now walks all 2000 open calls and gives each an end. Their start of zero keeps
    // them out of the total, the shortest and the durations.
    for (const auto& instance : f.m_instances) {
        ASSERT_EQ(instance.m_end, 7 * kSecond);
        ASSERT_EQ(instance.m_callEntry->m_duration, 0.0f);
    }
    EXPECT_EQ(f.m_total, 0u);
    // The total of 0 is divided by 2000 instances.
    EXPECT_EQ(AverageMicros(f), 0u);
}

// The plain walk over every instance, newest to oldest, that a return makes.
struct ReferenceFunction {
    // Kept in the order of the calls, newest at the back, which is why Close walks from the back.
    std::vector<CBSFNAnalysis::CBSFN::CBSFNInstance> instances;
    // The shortest time uses zero for "none yet", as the analysis does.
    std::uint64_t longest = 0, shortest = 0, total = 0;
    std::vector<CLogDetail*> longCalls;  // front first

    // Applies one return to every open instance of its level, as the plainest form of the rule
    // that CBSFNAnalysis must reproduce.
    void Close(std::uint64_t end, std::int32_t level, float threshold) {
        for (auto it = instances.rbegin(); it != instances.rend(); ++it) {
            if (it->m_level != level || it->m_end != 0) continue;
            // The end is set before the start is looked at, so a midnight call is closed too. If
            // the end is itself zero the call stays open, and a timed call is then measured here
            // and again at the next return.
            it->m_end = end;
            if (it->m_start == 0) continue;
            const std::uint64_t elapsed = ElapsedMicros(it->m_start, end);
            const float seconds = static_cast<float>(elapsed) / 1'000'000.0f;
            it->m_callEntry->m_duration = seconds;
            // Each call goes to the front during a walk from newest to oldest, so the oldest of
            // the group ends up first, ahead of the calls of earlier returns.
            if (seconds > threshold) longCalls.insert(longCalls.begin(), it->m_callEntry);
            total += elapsed;
            longest = std::max(longest, elapsed);
            // A zero counts as not set, so the next elapsed time replaces it even when that is
            // longer.
            shortest = shortest == 0 ? elapsed : std::min(shortest, elapsed);
        }
    }
};

// One line of a script: a call, or a return when `call` is false.
struct Step {
    bool call;
    std::int32_t level;
    std::uint64_t time;
};

// The same script drives the analysis and the reference, and every result must agree, including
// the odd ones at midnight and after a step back in time.
TEST(BSFNCloseInstances, MatchesTheWalkOverEveryInstance) {
    constexpr std::uint64_t s = kSecond;
    // In the second script, calls at seconds 1, 2 and 3 end together at 5, which gives 4, 3 and 2
    // seconds: total 9, longest 4, shortest 2. All exceed the threshold of 1.5, so the long calls
    // stand oldest first.
    const std::vector<std::vector<Step>> scripts = {
        {{true, 1, 1 * s}, {false, 1, 3 * s}},
        {{true, 2, 1 * s}, {true, 2, 2 * s}, {true, 2, 3 * s}, {false, 2, 5 * s}},
        {{true, 1, 1 * s}, {true, 2, 2 * s}, {false, 2, 4 * s}, {false, 1, 9 * s}},
        {{true, 1, 1 * s}, {false, 1, 2 * s}, {true, 1, 3 * s}, {false, 1, 4 * s}},
        // Returns at midnight leave m_end at 0: the calls stay open and count again.
        {{true, 1, 5 * s}, {false, 1, 0}, {false, 1, 8 * s}, {false, 1, 9 * s}},
        {{true, 1, 0}, {true, 1, 4 * s}, {false, 1, 0}, {true, 1, 6 * s}, {false, 1, 7 * s}},
        // Calls at midnight are closed without a time.
        {{true, 3, 0}, {true, 3, 2 * s}, {false, 3, 3 * s}, {false, 3, 4 * s}},
        // Midnight calls and returns mixed with timed ones, at two levels.
        {{true, 1, 0},
         {true, 1, 2 * s},
         {false, 1, 0},
         {true, 2, 0},
         {true, 1, 0},
         {false, 2, 0},
         {false, 1, 0},
         {true, 1, 3 * s},
         {false, 1, 5 * s},
         {false, 2, 6 * s},
         {false, 1, 0}},
        // Steps back in time and levels that never match.
        {{true, 4, 50'000 * s}, {true, 4, 10 * s}, {false, 4, 9 * s}, {false, 2, 60 * s}},
        {{true, -1, 1 * s}, {true, 0, 2 * s}, {false, 0, 3 * s}, {false, -1, 4 * s}},
        {{false, 1, 1 * s},
         {true, 1, 2 * s},
         {true, 2, 2 * s},
         {true, 1, 3 * s},
         {false, 2, 4 * s},
         {true, 2, 5 * s},
         {false, 1, 7 * s},
         {false, 2, 9 * s}},
    };
    for (std::size_t n = 0; n < scripts.size(); ++n) {
        SCOPED_TRACE("script " + std::to_string(n));
        AnalysisSettings settings;
        settings.m_threshold = 1.5f;
        CBSFNAnalysis analysis(settings);
        BsfnLog log;
        // Both sides write durations into their call entries. With a shared log each would
        // overwrite the other's values and a difference could not show.
        BsfnLog referenceLog;
        ReferenceFunction reference;
        std::vector<CLogDetail*> calls, referenceCalls;
        for (const Step& step : scripts[n]) {
            if (step.call) {
                calls.push_back(log.Call("B1", step.level, step.time));
                analysis.AddEntry(calls.back());
                referenceCalls.push_back(referenceLog.Call("B1", step.level, step.time));
                // The fields are call entry, start, end and level; the end of zero leaves the
                // instance open.
                reference.instances.push_back({referenceCalls.back(), step.time, 0, step.level});
            } else {
                analysis.AddEntry(log.Return("B1", step.level, step.time));
                reference.Close(step.time, step.level, settings.m_threshold);
            }
        }
        const auto& f = analysis.m_functions.at("B1");
        // An ASSERT, because the loop below uses one index for both lists.
        ASSERT_EQ(f.m_instances.size(), reference.instances.size());
        for (std::size_t i = 0; i < f.m_instances.size(); ++i) {
            EXPECT_EQ(f.m_instances[i].m_start, reference.instances[i].m_start) << i;
            EXPECT_EQ(f.m_instances[i].m_end, reference.instances[i].m_end) << i;
            // Exact equality is meant here: both sides must arrive at the very same float, not a
            // close one.
            EXPECT_EQ(calls[i]->m_duration, referenceCalls[i]->m_duration) << i;
        }
        EXPECT_EQ(f.m_total, reference.total);
        EXPECT_EQ(f.m_longest, reference.longest);
        EXPECT_EQ(f.m_shortest, reference.shortest);
        // The entries of the two logs have different addresses, so the long calls are compared as
        // positions in the order of calls. This checks their order as well.
        std::vector<std::size_t> got, expected;
        for (CLogDetail* e : analysis.m_longCalls) {
            got.push_back(std::find(calls.begin(), calls.end(), e) - calls.begin());
        }
        for (CLogDetail* e : reference.longCalls) {
            expected.push_back(std::find(referenceCalls.begin(), referenceCalls.end(), e) -
                               referenceCalls.begin());
        }
        EXPECT_EQ(got, expected);
    }
}

}  // namespace
}  // namespace sondar
