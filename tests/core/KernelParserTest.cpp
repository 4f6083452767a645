/*
 * Checks how kernel log lines are read, first through ParseKernelLine, which files entries in a
 * document, then through ReadKernelText, which fills a KernelLine and can reuse a header memo. For
 * the first, a small fixture presets the tab count and message column, feeds lines in and hands
 * back the entry a line added. Header style and message column are kept between lines, so the
 * order of lines within one document matters. For the second, that state travels in a
 * KernelLineState, and reads with a memo are compared with expected fields or with reads without
 * one.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "parse/KernelLine.h"

namespace sondar {
namespace {

// A document as detection leaves it, fed lines one by one.
struct Doc {
    // Both values must be in place before the first line is parsed. A test of the fixed-column
    // layout passes the column, as in Doc(0, 36); one of the tab layout passes a tab count of 1
    // and leaves the column at 0.
    explicit Doc(std::int32_t tabCount = 0, std::int32_t column = 0) {
        doc.m_tabCount = tabCount;
        doc.m_messageColumn = column;
    }
    // Tells a kept line from a dropped one by whether the entry count grew, and returns null for a
    // dropped one. The line comes as a string_view, so its length is explicit and it may hold zero
    // bytes.
    const CLogDetail* Parse(std::string_view line) {
        const std::size_t before = doc.m_entries.size();
        ParseKernelLine(doc.load, line);
        return doc.m_entries.size() == before ? nullptr : doc.m_entries.back();
    }
    // Declared before doc because members are initialised in declaration order and doc is built
    // from it.
    AnalysisSettings settings;
    test::LineModel doc{settings};
};

// The header "Jan 05 09:07:03.000250 ** 1200/3400 " is 36 bytes long, so column 36 is the first
// byte of the message. The text after ids in this style is message, so the thread name stays
// empty.
TEST(ParseKernelLine, StyleZeroWithAFixedMessageColumn) {
    Doc d(0, 36);
    const CLogDetail* e = d.Parse("Jan 05 09:07:03.000250 ** 1200/3400 Entering JDB_X");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Month().view(), "Jan");
    EXPECT_EQ(e->Day(), 5);
    EXPECT_EQ(e->Hour(), 9);
    EXPECT_EQ(e->Minute(), 7);
    EXPECT_EQ(e->Second(), 3);
    // The digits after the point are read as a whole number, not as a fraction: ".000250" gives
    // 250, and ".250" would give 250 as well.
    EXPECT_EQ(e->Microsecond(), 250);
    // Microseconds since midnight: 9 * 3600 + 7 * 60 + 3 = 32,823 seconds, times 1,000,000, plus
    // 250.
    EXPECT_EQ(e->m_timeOfDay, 32'823'000'250u);
    EXPECT_EQ(e->m_pid, 1200u);
    EXPECT_EQ(e->m_tid, 3400u);
    EXPECT_EQ(e->m_threadName.view(), "");
    EXPECT_EQ(e->m_message.view(), "Entering JDB_X");
    EXPECT_EQ(d.doc.m_headerStyle, 0u);
    e = d.Parse("Jan 05 09:07:03.000250 ** 1200/3400 Exiting DBPerformRequest");
    EXPECT_EQ(e->m_message.view(), "Exiting DBPerformRequest");
    EXPECT_EQ(e->m_kind, EntryKind::SqlEnd);
    EXPECT_EQ(d.Parse("Jan 05 09:07:03 ** 1/2 x")->m_message.view(), "");  // shorter than 36
}

// With " - " as separator and a tab count of 1, the text between the ids and the next tab is the
// thread name and the message starts after that tab, with no fixed column needed.
TEST(ParseKernelLine, StyleOneWithAThreadColumn) {
    Doc d(1);
    const CLogDetail* e = d.Parse("Jan 05 09:07:03.000250 - 1200/3400 WORKER\tEntering JDB_X");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(d.doc.m_headerStyle, 1u);
    EXPECT_EQ(e->m_threadName.view(), "WORKER");
    EXPECT_EQ(e->m_message.view(), "Entering JDB_X");
    e = d.Parse(
        "Sep 22 16:36:42.440295 - 4576/3268 WRK:Init Remote User  \tEntering JDB_InitUser ");
    EXPECT_EQ(e->m_threadName.view(), "WRK:Init Remote User  ");  // spaces kept up to the tab
    EXPECT_EQ(e->m_message.view(), "Entering JDB_InitUser");      // trailing space trimmed
    // The column starts right after the blank that ends the ids; tabs before it are skipped.
    EXPECT_EQ(d.Parse("Sep 22 16:36:42 - 1/2  Two  spaces\tm")->m_threadName.view(),
              " Two  spaces");
    // Here the blank has already ended the ids, so both tabs before "T" are skipped instead of
    // ending an empty thread name.
    EXPECT_EQ(d.Parse("Sep 22 16:36:42 - 1/2 \t\tT\tm")->m_threadName.view(), "T");
    // A tab can stand in for the blank on either side of the ids; the second one ends the ids and
    // not the thread column.
    EXPECT_EQ(d.Parse("Sep 22 16:36:42 -\t1/2\tT\tm")->m_threadName.view(), "T");
}

// The marker text stands on both sides of the tab, and the " - " inside the thread column must not
// be taken for the one that moves the message column. Only a " - " directly after the tab does
// that, so the first line leaves the column at 0.
TEST(ParseKernelLine, MarkerLineSetsTheMessageColumn) {
    Doc d(1);
    const CLogDetail* e =
        d.Parse("Jan 05 09:07:03.250000 - 1200/3400 [SONDAR MESSAGE] - \t[SONDAR MESSAGE]Hello");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_threadName.view(), "[SONDAR MESSAGE] - ");
    EXPECT_EQ(e->m_message.view(), "[SONDAR MESSAGE]Hello");
    EXPECT_EQ(e->m_kind, EntryKind::MarkerMessage);
    EXPECT_EQ(d.doc.m_messageColumn, 0);
    // " - " right after the tab moves the message on and fixes its column for later lines.
    e = d.Parse("Jan 05 09:07:03 - 1/2 T\t - Hello");
    EXPECT_EQ(e->m_message.view(), "Hello");
    // The column counts from the start of the line: "Jan 05 09:07:03 - 1/2 T" is 23 bytes, the tab
    // makes 24 and " - " makes 27, where "Hello" begins.
    EXPECT_EQ(d.doc.m_messageColumn, 27);
    // The message would start at 24 by its tab, but the column fixed by the line before wins, so
    // the three bytes "Ano" are cut off.
    EXPECT_EQ(d.Parse("Jan 05 09:07:03 - 1/2 T\tAnother line")->m_message.view(), "ther line");
}

// One line and the header fields it must give. The numbers are signed because a field can be
// negative, as in "-1:00:00". When accepted is false, no entry exists and the remaining values are
// not looked at.
struct HeaderCase {
    const char* line;
    bool accepted;
    std::int32_t hour, minute, second, microsecond;
    std::uint32_t pid, tid;
    const char* month;
};

TEST(ParseKernelLine, HeaderFields) {
    // Numbers stop at the first byte that does not fit: "25x" gives 25 and "x" gives 0. Too large
    // a number is held at 2147483647, as for 9999999999. A third word must have hours, minutes and
    // seconds, so "09:07" drops the line, yet "Mar" or "Mar 18" alone is kept with zeros. Ids are
    // read only after a separator standing by itself; without one, or with "-x", both are 0. "ebM"
    // and "anF", letters in a row within JanFebMar, stay as written, while "March" and "Sepx"
    // become "MONTH".
    const HeaderCase cases[] = {
        {"Jan 05 9:7:3 ** 1/2 m", true, 9, 7, 3, 0, 1, 2, "Jan"},
        {"Jan 05 09:07 ** 1/2 m", false, 0, 0, 0, 0, 0, 0, ""},
        {"Jan 05 09:07:03.250 ** 1/2 m", true, 9, 7, 3, 250, 1, 2, "Jan"},
        // fields the time of day cannot give back are kept as written
        {"Jan 05 09:75:03.1234567 ** 1/2 m", true, 9, 75, 3, 1234567, 1, 2, "Jan"},
        {"Jan 05 -1:00:00 ** 1/2 m", true, -1, 0, 0, 0, 1, 2, "Jan"},
        {"Jan 05 09:07:03.000250 X Y ** 1200/3400 m", true, 9, 7, 3, 250, 1200, 3400, "Jan"},
        {"Jan 05 09:07:03 1200/3400 m", true, 9, 7, 3, 0, 0, 0, "Jan"},  // no separator
        {"Jan 05 09:07:03 ** 12/x", true, 9, 7, 3, 0, 12, 0, "Jan"},
        {"Jan 05 09:07:03 ** x/12", true, 9, 7, 3, 0, 0, 0, "Jan"},
        {"Jan 05 continuation text here", false, 0, 0, 0, 0, 0, 0, ""},
        {"ebM 05 09:07:03 ** 1/2", true, 9, 7, 3, 0, 1, 2, "ebM"},
        {"March 05 09:07:03 ** 1/2", true, 9, 7, 3, 0, 1, 2, "MONTH"},
        {"Mar", true, 0, 0, 0, 0, 0, 0, "Mar"},
        {"Mar 18", true, 0, 0, 0, 0, 0, 0, "Mar"},
        {"", false, 0, 0, 0, 0, 0, 0, ""},
        {" \t  ", false, 0, 0, 0, 0, 0, 0, ""},
        {"Mar 18 16:16:27 ** 1548/1300 Entering JDE_SendEMailSMTP", true, 16, 16, 27, 0, 1548, 1300,
         "Mar"},
        // the usual layout and lines just off it read the same way
        {"Sep 22 08:21:05.000259 - 1519/1548 W\tm", true, 8, 21, 5, 259, 1519, 1548, "Sep"},
        {"Sep\t22\t08:21:05.000259\t**\t1/2 m", true, 8, 21, 5, 259, 1, 2, "Sep"},
        {"Sep 22 08:21:05.123456789 ** 1/2", true, 8, 21, 5, 123456789, 1, 2, "Sep"},
        {"Sep 22 08:21:05.9999999999 ** 1/2", true, 8, 21, 5, 2147483647, 1, 2, "Sep"},
        {"Sep 22 08:21:05. ** 1/2", true, 8, 21, 5, 0, 1, 2, "Sep"},
        {"Sep 22 08:21:05.25x ** 1/2", true, 8, 21, 5, 25, 1, 2, "Sep"},
        {"Sep 22 08:21:05x ** 1/2", true, 8, 21, 5, 0, 1, 2, "Sep"},
        {"Sep  2 08:21:05 ** 1/2", true, 8, 21, 5, 0, 1, 2, "Sep"},
        {"Sep 22  08:21:05 ** 1/2", true, 8, 21, 5, 0, 1, 2, "Sep"},
        {"Sep 22 08:21:05", true, 8, 21, 5, 0, 0, 0, "Sep"},
        {"Sepx 22 08:21:05 ** 1/2", true, 8, 21, 5, 0, 1, 2, "MONTH"},
        {"anF 22 08:21:05 ** 1/2", true, 8, 21, 5, 0, 1, 2, "anF"},
        {"Sep 22 08:21:05 **\t12345/678\tm", true, 8, 21, 5, 0, 12345, 678, "Sep"},
        {"Sep 22 08:21:05 - 1/2", true, 8, 21, 5, 0, 1, 2, "Sep"},
        {"Sep 22 08:21:05 -  1/2 T", true, 8, 21, 5, 0, 1, 2, "Sep"},
        {"Sep 22 08:21:05 - 9999999999/2 T", true, 8, 21, 5, 0, 2147483647, 2, "Sep"},
        {"Sep 22 08:21:05 - 1/2x T", true, 8, 21, 5, 0, 1, 2, "Sep"},
        {"Sep 22 08:21:05 - 1/ T", true, 8, 21, 5, 0, 1, 0, "Sep"},
        {"Sep 22 08:21:05 -x 1/2 T", true, 8, 21, 5, 0, 0, 0, "Sep"},
    };
    for (const auto& c : cases) {
        // A new document for each case, so a header style or message column picked up from one
        // line cannot influence the next.
        Doc d;
        const CLogDetail* e = d.Parse(c.line);
        // Stops the whole test on a mismatch, since the checks below would otherwise read through
        // a null entry. Lines rightly dropped are skipped by the next line.
        ASSERT_EQ(e != nullptr, c.accepted) << c.line;
        if (e == nullptr) continue;
        EXPECT_EQ(e->Hour(), c.hour) << c.line;
        EXPECT_EQ(e->Minute(), c.minute) << c.line;
        EXPECT_EQ(e->Second(), c.second) << c.line;
        EXPECT_EQ(e->Microsecond(), c.microsecond) << c.line;
        EXPECT_EQ(e->m_pid, c.pid) << c.line;
        EXPECT_EQ(e->m_tid, c.tid) << c.line;
        EXPECT_EQ(e->Month().view(), c.month) << c.line;
    }
}

// A UBE line keeps its whole text as the message, so the fixed column of 36 is not applied, and
// without a header its time stays 0. The level is the digit at index 8, just after the seven bytes
// of "--UBE--" and the bracket.
TEST(ParseKernelLine, UbeLines) {
    Doc d(0, 36);
    const CLogDetail* e = d.Parse("--UBE--[3]-- Report");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->m_isUbe);
    EXPECT_EQ(e->m_ubeLevel, 3);
    EXPECT_EQ(e->m_message.view(), "--UBE--[3]-- Report");
    EXPECT_EQ(e->m_kind, EntryKind::UbeLine);
    EXPECT_EQ(e->m_timeOfDay, 0u);
    EXPECT_TRUE(d.doc.m_hasUbe);
    e = d.Parse("Jan 05 09:07:03 ** 1200/3400 --UBE--[1]-- Section");
    // The ids in the text, 1200/3400, are ignored once the line counts as a UBE line. Index 8 then
    // falls on the 9 of "09:07:03".
    EXPECT_EQ(e->m_pid, 0u);
    EXPECT_EQ(e->m_tid, 0u);
    EXPECT_EQ(e->m_ubeLevel, 9);  // index 8 of the whole line, whatever stands there
    EXPECT_EQ(e->m_message.view(), "Jan 05 09:07:03 ** 1200/3400 --UBE--[1]-- Section");
}

// A UBE line has no process id to match, so a filter drops it, but the document must still note
// that the log has such lines. Only the line of process 1200 remains as an entry.
TEST(ParseKernelLine, ProcessFilterDropsOtherProcessesAndUbeLines) {
    Doc d(0, 29);
    d.doc.m_pidFilter = 1200;
    EXPECT_EQ(d.Parse("Jan 05 09:07:03 ** 1300/1 Entering JDB_X"), nullptr);
    EXPECT_NE(d.Parse("Jan 05 09:07:03 ** 1200/1 Entering JDB_X"), nullptr);
    EXPECT_EQ(d.Parse("--UBE--[3]-- Report"), nullptr);
    EXPECT_TRUE(d.doc.m_hasUbe);
    EXPECT_EQ(d.doc.m_entries.size(), 1u);
}

TEST(ParseKernelLine, ZeroByteEndsTheLine) {
    // The length is given because a string_view made from the literal alone would stop at the zero
    // byte and never show the parser "World": 23 bytes of header, 5 of "Hello", the zero byte and
    // 5 more make 34.
    Doc d(0, 23);
    const CLogDetail* e = d.Parse(std::string_view("Jan 05 09:07:03 ** 1/2 Hello\0World", 34));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_message.view(), "Hello");
}

// Follows a statement from its text to its kind, verb and table, then to its place in the model.
// The owner is looked up after IndexProcesses has run; as the only line of its thread, the entry
// is at position 0.
TEST(ParseKernelLine, SqlTableIsFilled) {
    Doc d(1);
    const CLogDetail* e =
        d.Parse("Jan 05 09:07:03 - 1/2 T\tSELECT * FROM SCHEMA.TABLEA WHERE COL1 = 1");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_kind, EntryKind::SqlStatement);
    EXPECT_EQ(e->m_sqlVerb, 1);
    EXPECT_EQ(e->SqlTable(), "SCHEMA.TABLEA");
    d.doc.IndexProcesses();
    const EntryOwner owner = d.doc.OwnerOf(*e);
    EXPECT_EQ(owner.thread, d.doc.m_processes[0]->m_threads[0].get());
    EXPECT_EQ(owner.position, 0u);
}

// Lines read one after another with a header memo, as a reading thread reads
// its job: a line that repeats what the memo holds takes it from there.
TEST(ReadKernelText, AHeaderMemoRepeatsTheThreadOfTheLineBefore) {
    const std::string text =
        "Sep 22 08:21:05.000259 - 1519/1548 W x\tm\n"
        "Sep 22 08:21:05.000301 - 1519/1548 W x\tn\n"
        "Sep 22 08:21:06.5 - 1519/1548 W x\tEntering JDB_X\n"
        "Sep 22 08:21:06 - 1519/1548 W x y\tSELECT * FROM T\n"
        "Sep 22 08:21:06 - 1519/15480 W x y\to\n";
    // What each line must give; repeated says whether its ids and thread name came from the memo.
    struct Expected {
        std::int32_t second, microsecond;
        std::uint32_t tid;
        const char* thread;
        const char* message;
        bool repeated;
    };
    // The first line finds the memo empty. The next two differ from it only in time and message,
    // which do not prevent a repeat. "W x y" merely starts like "W x", and 15480 merely starts
    // like 1548, so a comparison that stopped at the memo's length would wrongly take both for
    // repeats.
    const Expected expected[] = {{5, 259, 1548, "W x", "m", false},
                                 {5, 301, 1548, "W x", "n", true},
                                 {6, 5, 1548, "W x", "Entering JDB_X", true},
                                 {6, 0, 1548, "W x y", "SELECT * FROM T", false},
                                 {6, 0, 15480, "W x y", "o", false}};
    // State, memo and line are shared by all five reads; a new memo for each line could never
    // report a repeat.
    KernelLineState state{1, 0, 0, 0, false};
    KernelHeaderMemo memo;
    KernelLine line;
    std::size_t at = 0;
    for (const Expected& e : expected) {
        // The text ends with a line end, so find succeeds for every expected line. The views point
        // into text, which outlives the loop.
        const std::size_t end = text.find('\n', at);
        const std::string_view raw(text.data() + at, end - at);
        at = end + 1;
        ASSERT_TRUE(ReadKernelText(raw, state, line, false, &memo)) << raw;
        EXPECT_EQ(line.month.view(), "Sep") << raw;
        EXPECT_EQ(line.day, 22) << raw;
        EXPECT_EQ(line.hour, 8) << raw;
        EXPECT_EQ(line.minute, 21) << raw;
        EXPECT_EQ(line.second, e.second) << raw;
        EXPECT_EQ(line.microsecond, e.microsecond) << raw;
        EXPECT_EQ(line.pid, 1519u) << raw;
        EXPECT_EQ(line.tid, e.tid) << raw;
        EXPECT_EQ(line.threadName, e.thread) << raw;
        EXPECT_EQ(line.message, e.message) << raw;
        EXPECT_EQ(memo.idsRepeated, e.repeated) << raw;
        EXPECT_EQ(state.headerStyle, 1u) << raw;
    }
}

// Every line read after every other (and after itself) with a memo reads as
// it does alone: headers that differ from the memo's in a single place, tabs
// where blanks stand, other separators, texts too short for the memo's.
TEST(ReadKernelText, AHeaderMemoChangesNoLine) {
    // Each line is used both as the one that fills the memo and as the one read after it, so a
    // wrong match is caught in either direction, such as "WRK:Met" before "WRK:Meta" and the
    // reverse.
    const std::string_view lines[] = {
        "Sep 22 08:21:05.000259 - 1519/1548 WRK:Meta\tEntering JDB_X",
        "Sep 22 08:21:05.000260 - 1519/1548 WRK:Meta\t - moved column",
        "Sep 22 08:21:05 - 1519/1548 WRK:Meta\tExiting DBPerformRequest with Success",
        "Sep 22 08:21:05.1 - 1519/1548 WRK:Meta\t\tSELECT * FROM T",
        "Sep 22 08:21:05.1 - 1519/1548 WRK:Meta",
        "Sep 22 08:21:05.1 - 1519/1548 WRK:Met\tx",
        "Sep 22 08:21:05.1 - 1519/1548 WRK:Metb\tx",
        "Sep 22 08:21:05.1 - 1519/1548 WRK:Meta x\tx",
        "Sep 22 08:21:05.1 - 1519/1549 WRK:Meta\tx",
        "Sep 22 08:21:05.1 - 15190/1548 WRK:Meta\tx",
        "Sep 22 08:21:05.1 -\t1519/1548 WRK:Meta\tx",
        "Sep 22 08:21:05.1 - 1519/1548\tWRK:Meta\tx",
        "Sep 22 08:21:05.1\t- 1519/1548 WRK:Meta\tx",
        "Sep\t22 08:21:05.1 - 1519/1548 WRK:Meta\tx",
        "Sep 22\t08:21:05.1 - 1519/1548 WRK:Meta\tx",
        "Sep 22 08:21:05.1 ** 1519/1548 WRK:Meta\tx",
        "Sep 22 08:21:05.1 - 1519/1548 \tWRK:Meta\tx",
        "Sep 22 08:21:05.1 - 1519/1548 - 1519/1548 WRK:Meta\tx",
        "Sep 22 08:21:05. - 1519/1548 WRK:Meta\tx",
        "Sep 22 08:21:05x - 1519/1548 WRK:Meta\tx",
        "Sep 22 08:21:06.1 - 1519/1548 WRK:Meta\tx",
        "Oct 22 08:21:05.1 - 1519/1548 WRK:Meta\tx",
        "ebM 22 08:21:05.1 - 1519/1548 WRK:Meta\tx",
        "Sep 22 08:21:0",
        "Sep 22 08:21:05.1 - 1519/1548 W\tx",
        "Sep 22 08:21:05.1 - 1/2 \tx",
        "--UBE--[3]-- Sep 22 08:21:05.1 - 1519/1548 WRK:Meta\tx",
    };
    for (const std::string_view before : lines) {
        for (const std::string_view after : lines) {
            // One buffer, as a job holds its lines.
            const std::string bytes = std::string(before) + '\n' + std::string(after);
            const std::string_view first(bytes.data(), before.size());
            const std::string_view second(bytes.data() + before.size() + 1, after.size());
            // Both states start equal and are then carried on separately, so a " - " that moves
            // the message column in the first line affects the second read on both sides.
            KernelLineState memoState{1, 0, 0, 0, false};
            KernelLineState aloneState = memoState;
            KernelHeaderMemo memo;
            KernelLine withMemo;
            KernelLine alone;
            ReadKernelText(first, memoState, withMemo, true, &memo);
            ReadKernelText(first, aloneState, alone, true);
            // Copied before the second read overwrites withMemo; the serial is likewise taken now
            // to show whether that read replaced the memo.
            const std::string thread(withMemo.threadName);
            const std::uint64_t serial = memo.serial;
            const bool keptWith = ReadKernelText(second, memoState, withMemo, true, &memo);
            const bool keptAlone = ReadKernelText(second, aloneState, alone, true);
            const std::string what = std::string(before) + " | " + std::string(after);
            // Result and state are compared before dropped lines are skipped, since a dropped line
            // must leave the same state behind too.
            ASSERT_EQ(keptWith, keptAlone) << what;
            EXPECT_EQ(memoState.headerStyle, aloneState.headerStyle) << what;
            EXPECT_EQ(memoState.messageColumn, aloneState.messageColumn) << what;
            if (!keptAlone) continue;
            EXPECT_EQ(withMemo.month, alone.month) << what;
            EXPECT_EQ(withMemo.day, alone.day) << what;
            EXPECT_EQ(withMemo.hour, alone.hour) << what;
            EXPECT_EQ(withMemo.minute, alone.minute) << what;
            EXPECT_EQ(withMemo.second, alone.second) << what;
            EXPECT_EQ(withMemo.microsecond, alone.microsecond) << what;
            EXPECT_EQ(withMemo.pid, alone.pid) << what;
            EXPECT_EQ(withMemo.tid, alone.tid) << what;
            // Compares addresses, not just text: both reads see the same buffer, so the name must
            // point into the second line. A view of the equal name in the first line would fail
            // here.
            EXPECT_EQ(withMemo.threadName.data(), alone.threadName.data()) << what;
            EXPECT_EQ(withMemo.threadName.size(), alone.threadName.size()) << what;
            EXPECT_EQ(withMemo.message.data(), alone.message.data()) << what;
            EXPECT_EQ(withMemo.message.size(), alone.message.size()) << what;
            EXPECT_EQ(withMemo.kind.kind, alone.kind.kind) << what;
            // A repeat keeps the memo, and the thread name of the line it came from.
            if (memo.idsRepeated) {
                // The serial stands for the header the memo holds: it stays while lines repeat
                // that header and must change after any kept line that does not.
                EXPECT_EQ(memo.serial, serial) << what;
                EXPECT_EQ(alone.threadName, thread) << what;
            } else {
                EXPECT_NE(memo.serial, serial) << what;
            }
        }
    }
}

}  // namespace
}  // namespace sondar
