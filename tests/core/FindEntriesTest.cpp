/*
 * Checks FindEntries, the columns shown for a hit, and the NoCaseFinder that compares the text.
 * One fixture loads a short log written by hand, whose expected hits are spelled out. The other
 * loads a generated log of 3,000 lines and compares the threaded search with ReferenceFind, a
 * plain loop built on ReferenceIn. The finder's own tests use ReferenceIn as well, so an expected
 * result comes from upper-casing and a substring search, not from the code under test. Progress
 * reports and stopping are tested on the generated log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "model/FindEntries.h"
#include "text/Cp1252.h"
#include "text/NoCaseFinder.h"

namespace sondar {
namespace {

using test::KHeaderLine;
using test::KLine;

// Copies the messages into strings, so that a failed comparison prints the texts instead of entry
// addresses.
std::vector<std::string> Messages(const std::vector<CLogDetail*>& hits) {
    std::vector<std::string> out;
    for (const CLogDetail* e : hits)
        out.emplace_back(e->m_message.view());
    return out;
}

// The log holds one "recall" line that is Plain and one that is an error, so a search that forgot
// to look at the kind would return one hit too many. The last two lines are 2.5 s apart on the
// same thread, which makes them timing gaps.
class FindEntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string log =
            KHeaderLine() +
            KLine("09:00:00.100000", 1200, 3400,
                  "Calling Business function B4200310 from Level 1 for JDE. (BSFNLevel = 1)") +
            KLine("09:00:00.200000", 1200, 3400, "recall of the order list") +
            KLine("09:00:00.220000", 1200, 3400, "ERROR: recall of F4211 refused") +
            KLine("09:00:00.250000", 1200, 3401, "CALL STACK follows: JDB9900401") +
            KLine("09:00:00.300000", 1200, 3400,
                  "Return value is 0 for B4200310. (BSFNLevel = 1)") +
            KLine("09:00:00.400000", 1200, 3401, "ERROR: Num\xE9ro de commande absent") +
            KLine("09:00:00.500000", 1200, 3400, "waiting for lock") +
            KLine("09:00:03.000000", 1200, 3400, "waited, lock granted");
        ASSERT_TRUE(test::LoadText(doc, log));
    }
    CSondarDoc doc;
};

TEST_F(FindEntriesTest, MatchesIgnoringCaseInFileOrderAndSkipsPlainEntries) {
    // "recall ..." contains the text but is Plain; the hits keep their stored case.
    EXPECT_EQ(Messages(FindEntries(doc.Model(), "call")),
              (std::vector<std::string>{
                  "Calling Business function B4200310 from Level 1 for JDE. (BSFNLevel = 1)",
                  "ERROR: recall of F4211 refused", "CALL STACK follows: JDB9900401"}));
    // Upper-casing follows the code page: e acute matches E acute.
    EXPECT_EQ(Messages(FindEntries(doc.Model(), "NUM\xC9RO")),
              std::vector<std::string>{"ERROR: Num\xE9ro de commande absent"});
    EXPECT_TRUE(FindEntries(doc.Model(), "no such text").empty());
}

// Neither text would keep its entry from being Plain. The step from 09:00:00.5 to 09:00:03 changes
// the kind of both, and the search goes by the kind after the load.
TEST_F(FindEntriesTest, PlainEntriesTurnedIntoTimingGapsAreFound) {
    EXPECT_EQ(Messages(FindEntries(doc.Model(), "lock")),
              (std::vector<std::string>{"waiting for lock", "waited, lock granted"}));
}

TEST_F(FindEntriesTest, EmptyTextFindsEveryEntryThatIsNotPlain) {
    std::size_t notPlain = 0;
    for (const CLogDetail* e : doc.Model().m_entries)
        notPlain += e->m_kind != EntryKind::Plain;
    const auto hits = FindEntries(doc.Model(), "");
    EXPECT_EQ(hits.size(), notPlain);
    // Strictly rising indexes rule out duplicates as well as a wrong order.
    for (std::size_t i = 1; i < hits.size(); ++i)
        EXPECT_LT(hits[i - 1]->m_index, hits[i]->m_index);
}

TEST_F(FindEntriesTest, ColumnsFollowTheLogFormat) {
    const auto hits = FindEntries(doc.Model(), "call stack");
    ASSERT_EQ(hits.size(), 1u);
    const FindColumns kernel = FindHitColumns(doc.Model(), *hits[0]);
    EXPECT_EQ(kernel.source, "1200");
    EXPECT_EQ(kernel.thread, "3401");
    EXPECT_EQ(kernel.message, "CALL STACK follows: JDB9900401");

    // A JAS entry built by hand: the user name is interned first, then the extra that refers to
    // it, and the entry keeps what that second call returns. No thread id is set, and the thread
    // column reads "0".
    test::LineModel jas;
    jas.m_format = 1;
    CLogDetail* e = jas.m_entries.Append();
    CLogExtra extra;
    extra.m_jasUser = jas.Pool().Intern("DEMO");
    e->m_extra = jas.Extras().Intern(extra);
    e->m_message = jas.Texts().Store("Object Called: B1100007.X");
    const FindColumns user = FindHitColumns(jas, *e);
    EXPECT_EQ(user.source, "DEMO");
    EXPECT_EQ(user.thread, "0");
    EXPECT_EQ(user.message, "Object Called: B1100007.X");
}

// The rule written plainly: both sides upper-cased, then a substring search.
bool ReferenceIn(std::string_view hay, std::string_view text) {
    return ToUpper(hay).find(ToUpper(text)) != std::string::npos;
}

// The search over a copy of exactly the hay's size, so a read past its end
// trips the address sanitizer.
bool InExactCopy(const NoCaseFinder& finder, std::string_view hay) {
    // A std::string would keep a terminating zero after the text, and a short one would lie inside
    // the object, so a read just past the end could go unnoticed. The vector holds the bytes of
    // the hay and nothing more.
    const std::vector<char> copy(hay.begin(), hay.end());
    return finder.In(std::string_view(copy.data(), copy.size()));
}

// All 65,536 pairs of bytes are compared, each in two hays. In the long one the byte stands at
// index 20, behind a full block of 16; in the short one there is no full block at all. When the
// text is '.' itself, it is found in the padding, and the reference says the same.
TEST(NoCaseFinder, EveryByteFoldsAsTheCodePageUpperCases) {
    // Each byte as the text, against each byte in the last place of a hay long
    // enough for the wide scan, and alone.
    for (int t = 0; t < 256; ++t) {
        const std::string text(1, static_cast<char>(t));
        const NoCaseFinder finder(text);
        for (int h = 0; h < 256; ++h) {
            const std::string hay = std::string(20, '.') + static_cast<char>(h);
            const std::string alone(1, static_cast<char>(h));
            ASSERT_EQ(InExactCopy(finder, hay), ReferenceIn(hay, text)) << t << " in " << h;
            ASSERT_EQ(InExactCopy(finder, alone), ReferenceIn(alone, text)) << t << " in " << h;
        }
    }
}

TEST(NoCaseFinder, FindsTheTextAtEveryPlaceAndNothingPastTheEnd) {
    // The texts cover a plain word, a letter above 127, and a single character that is first and
    // last at once. In code page 1252 the upper case of FF is 9F and that of 9A is 8A, so neither
    // follows the usual distance of 20 hex between the cases.
    const std::string texts[] = {"call", "Num\xC9ro", "\xFF\x9A", "a", "xyzzy"};
    for (const std::string& text : texts) {
        const NoCaseFinder finder(text);
        // Lengths around the 16-byte blocks of the scan, the text at each place,
        // its first character alone at each place, the text cut short at the end,
        // and the text with its last character changed.
        for (std::size_t length = 0; length <= 50; ++length) {
            // The last round, with at equal to length, leaves a hay of dashes without any part of
            // the text.
            for (std::size_t at = 0; at <= length; ++at) {
                std::string hay(length, '-');
                // Both counts are cut to the room that is left, so the hay keeps its length. With
                // length 50, at 48 and "call", it ends in "ca", which must not match.
                hay.replace(at, std::min(text.size(), length - at), text, 0,
                            std::min(text.size(), length - at));
                ASSERT_EQ(InExactCopy(finder, hay), ReferenceIn(hay, text))
                    << text << " in " << hay << " (" << length << ", " << at << ")";
                // For the text "a" the first character is the whole text, so here a hit is right.
                // That is why the reference decides and not a fixed false.
                std::string first(length, '-');
                if (at < length) first[at] = text[0];
                ASSERT_EQ(InExactCopy(finder, first), ReferenceIn(first, text))
                    << text << " in " << first;
                // All but the last character: a near miss.
                std::string nearMiss = hay;
                // If the text was cut short there is no last character to change, and nearMiss
                // stays equal to hay.
                if (at + text.size() <= length) nearMiss[at + text.size() - 1] = '-';
                ASSERT_EQ(InExactCopy(finder, nearMiss), ReferenceIn(nearMiss, text))
                    << text << " in " << nearMiss;
            }
        }
    }
    // An empty text is found even in an empty hay, while a text longer than the hay is not found.
    EXPECT_TRUE(NoCaseFinder("").In(""));
    EXPECT_FALSE(NoCaseFinder("ab").In("a"));
    EXPECT_TRUE(NoCaseFinder("\xE9t\xE9").In("ETE, \xC9T\xC9"));
}

// A generated log whose messages mix cases, code-page letters and lengths.
std::string GeneratedLog(std::uint64_t seed, int lines) {
    // The seed fixes the sequence, so a failing run can be repeated with the same log.
    test::XorShift random(seed);
    const auto next = [&](std::uint64_t n) { return random.Below(n); };
    const char* messages[] = {
        "Calling Business function F4211FSEditLine from Level 1 for JDE. (BSFNLevel = 1)",
        "Return value is 0 for F4211FSEditLine. (BSFNLevel = 1)",
        "SELECT * FROM PRODDTA.F4211 WHERE SDDOCO = 1",
        "ERROR: Num\xE9ro de commande absent",
        "ERROR: NUM\xC9RO DE COMMANDE ABSENT, recall",
        "Entering JDB_Fetch",
        "hCache:[0x0A] Nm:[OrderCache_1] INIT",
        "JDB9900401 Failed: call stack",
    };
    std::string log = test::KHeaderLine();
    for (int i = 0; i < lines; ++i) {
        // 36,000,000,000 microseconds are 10:00:00, and each line comes one millisecond later, so
        // 3,000 lines end at 10:00:02.999.
        const std::uint64_t micros = 36'000'000'000ULL + static_cast<std::uint64_t>(i) * 1000;
        const std::string time = test::ClockText(micros);
        std::string message = messages[next(std::size(messages))];
        // A tail of 0 to 19 letters varies the message length and gives the search for a long run
        // of E something to find in either case.
        message += std::string(next(20), next(2) == 0 ? 'e' : 'E');
        log += KLine(time, 100 + static_cast<unsigned>(next(3)), static_cast<unsigned>(next(4)),
                     message);
    }
    return log;
}

// Walks the entries in file order and leaves out the Plain ones, so its result also fixes the
// order that the threaded search has to restore.
std::vector<CLogDetail*> ReferenceFind(const CLogModel& model, std::string_view text) {
    std::vector<CLogDetail*> hits;
    for (CLogDetail* e : model.m_entries) {
        if (e->m_kind != EntryKind::Plain && ReferenceIn(e->m_message.view(), text))
            hits.push_back(e);
    }
    return hits;
}

class FindOnGeneratedLog : public ::testing::Test {
protected:
    void SetUp() override {
        // A threaded load with small jobs leaves the entries in many chunks of
        // uneven sizes.
        doc.m_options.threads = 3;
        doc.m_options.jobBytes = 997;
        ASSERT_TRUE(test::LoadText(doc, GeneratedLog(7, 3000)));
        // Without many chunks the ranges would hardly cross a chunk border, and the tests below
        // would pass without trying that.
        ASSERT_GT(Entries().ChunkCount(), 50u);
    }
    const EntryList& Entries() const { return doc.Model().m_entries; }
    CSondarDoc doc;
};

TEST_F(FindOnGeneratedLog, ThreadsFindWhatOneThreadFindsInFileOrder) {
    for (const char* text :
         {"", "call", "num\xE9ro", "EEEEEEEEEEEEEEEEEEE", "absent, RECALL", "no such text"}) {
        const std::vector<CLogDetail*> expected = ReferenceFind(doc.Model(), text);
        // The same list is expected for every setting, 0 threads included. A range of 1 splits the
        // work as finely as possible, while 65,536 is more than the 3,001 entries. The hits are
        // compared as pointers, so they must be the very same entries, not just equal messages.
        for (unsigned threads : {1u, 2u, 5u, 0u}) {
            for (std::size_t range : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
                FindOptions options;
                options.threads = threads;
                options.rangeEntries = range;
                const FindResult result = FindEntries(Entries(), text, options);
                EXPECT_EQ(result.hits, expected)
                    << '"' << text << "\", threads " << threads << ", range " << range;
                EXPECT_FALSE(result.stopped);
                EXPECT_EQ(result.searched, Entries().size());
            }
        }
    }
}

TEST_F(FindOnGeneratedLog, ProgressRisesToTheWholeLogOnTheCallingThread) {
    const auto caller = std::this_thread::get_id();
    std::vector<std::size_t> seen;
    FindOptions options;
    options.threads = 3;
    options.rangeEntries = 100;
    // Because the calls come on the calling thread, the callback can append to seen without a
    // lock.
    options.progress = [&](std::size_t searched, std::size_t total) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_EQ(total, Entries().size());
        seen.push_back(searched);
    };
    FindEntries(Entries(), "call", options);
    ASSERT_FALSE(seen.empty());
    // Equal neighbours are allowed; a step back is not. The last report must reach the full count.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), Entries().size());
}

TEST_F(FindOnGeneratedLog, AStoppedSearchKeepsWhatItFoundInFileOrder) {
    const std::vector<CLogDetail*> all = ReferenceFind(doc.Model(), "call");
    // Atomic because the callback sets it while other threads of the search may be reading it.
    std::atomic<bool> stop{false};
    FindOptions options;
    options.stop = &stop;
    options.rangeEntries = 200;

    // One thread, stopped after its first range: exactly that range's hits.
    options.threads = 1;
    // The first report comes once a range is done, so the flag stops the search after some work
    // and before the next range. The callback stays in place for the run with four threads.
    options.progress = [&](std::size_t, std::size_t) { stop = true; };
    FindResult first = FindEntries(Entries(), "call", options);
    EXPECT_TRUE(first.stopped);
    // Both bounds matter: with nothing or everything searched, the comparison of the prefix below
    // would prove little.
    ASSERT_GT(first.searched, 0u);
    ASSERT_LT(first.searched, Entries().size());
    std::vector<CLogDetail*> prefix;
    for (CLogDetail* e : all) {
        // A single thread goes through the log from the start, so the entries it searched are
        // those with an index below the searched count.
        if (e->m_index < first.searched) prefix.push_back(e);
    }
    EXPECT_EQ(first.hits, prefix);

    // Several threads, stopped at the caller's first range: the others may have
    // searched any ranges meanwhile, so only real hits, in order, and the whole
    // result when nothing was left.
    stop = false;
    options.threads = 4;
    options.rangeEntries = 1;
    FindResult some = FindEntries(Entries(), "call", options);
    // A stop that arrives when no entry is left does not count as stopped, so the flag must agree
    // with the count.
    EXPECT_EQ(some.stopped, some.searched < Entries().size());
    if (!some.stopped) {
        EXPECT_EQ(some.hits, all);
    }
    // std::includes relies on both lists being sorted by m_index. It also counts repeats, so an
    // entry reported twice would fail.
    EXPECT_TRUE(std::includes(
        all.begin(), all.end(), some.hits.begin(), some.hits.end(),
        [](const CLogDetail* a, const CLogDetail* b) { return a->m_index < b->m_index; }));

    // Stopped before it starts: nothing searched, nothing found.
    stop = true;
    // With the flag already set, no callback is needed to stop the search.
    options.progress = nullptr;
    FindResult none = FindEntries(Entries(), "call", options);
    EXPECT_TRUE(none.stopped);
    EXPECT_EQ(none.searched, 0u);
    EXPECT_TRUE(none.hits.empty());
}

// The empty text matches every entry that is not Plain, so the missing hits come from the empty
// list alone. Nothing was searched here either, yet it is not reported as stopped.
TEST(FindEntries, AnEmptyLogHasNoHits) {
    const EntryList empty;
    const FindResult result = FindEntries(empty, "");
    EXPECT_TRUE(result.hits.empty());
    EXPECT_FALSE(result.stopped);
}

}  // namespace
}  // namespace sondar
