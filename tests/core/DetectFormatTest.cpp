/*
 * Feeds small in-memory logs to DetectFormat and checks its verdict together with three fields it
 * leaves in the model. Detect runs each text through a fresh model and reader, so no case sees the
 * result of another. The kernel cases form a table whose expected values are again a Detected,
 * while the JAS cases repeat one line and change its count or its position.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "parse/DetectFormat.h"
#include "platform/LineReader.h"

namespace sondar {
namespace {

struct Detected {
    bool ok;
    std::uint32_t format;
    std::int32_t tabCount;
    std::int32_t messageColumn;
};

Detected Detect(const std::string& bytes) {
    AnalysisSettings settings;
    CLogModel doc(settings);
    MemorySource source(bytes);
    LineReader reader(source, 5);
    const bool ok = DetectFormat(reader, doc);
    return {ok, doc.m_format, doc.m_tabCount, doc.m_messageColumn};
}

std::string Repeat(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += line;
    return s;
}

// The fifth space-separated word is "[SEVERE]": 10, Mar, 2015 and the time come before it. That
// bracket is what the JAS test relies on.
const std::string kJas = "10 Mar 2015 14:32:11,123 [SEVERE] USER1 - [RUNTIME] Connection lost\n";

// The column counts characters from the start of the line, a tab being one. In noTab the date,
// time, marker and ids take 7 + 16 + 3 + 10 characters, which gives 36; in "a\tb\tx Entering JDB"
// the text starts at index 6.
TEST(DetectFormat, KernelEvidence) {
    const std::string noTab = "Jan 05 09:07:03.000250 ** 1200/3400 Entering JDB_X\n";
    const std::string tab = "Jan 05 09:07:03.000250 - 1200/3400 WORKER\tEntering JDB_X\n";
    struct Case {
        const char* name;
        std::string bytes;
        Detected expected;
    } cases[] = {
        {"column without tabs", noTab, {true, 0, 0, 36}},
        {"tab before the message", tab, {true, 0, 1, 0}},
        {"two tabs before, none after", "a\tb\tx Entering JDB\n", {true, 0, 2, 6}},
        {"tab after the marker only", "ab Entering JDB\tx\n", {true, 0, 0, 0}},
        {"one character before is evidence", "xEntering JDB\n", {true, 0, 0, 1}},
        {"index 0 is no evidence", "Entering JDB_X\n", {false, 0, 0, 0}},
        {"a UBE line alone", "--UBE--[1]-- x\n", {true, 0, 0, 0}},
        {"unterminated last line is not examined", "x Entering JDB", {false, 0, 0, 0}},
        {"marker on line 5,001", Repeat("x\n", 5000) + noTab, {true, 0, 0, 36}},
        {"marker on line 5,002 is not seen", Repeat("x\n", 5001) + noTab, {false, 0, 0, 0}},
        {"the last marker line's tab count counts",
         tab + "a\tb\tx Entering JDB\n",
         {true, 0, 2, 6}},
        {"empty file", "", {false, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Detected d = Detect(c.bytes);
        EXPECT_EQ(d.ok, c.expected.ok) << c.name;
        EXPECT_EQ(d.format, c.expected.format) << c.name;
        EXPECT_EQ(d.tabCount, c.expected.tabCount) << c.name;
        EXPECT_EQ(d.messageColumn, c.expected.messageColumn) << c.name;
    }
}

TEST(DetectFormat, JasNeedsSixLinesWithALevelColumn) {
    EXPECT_FALSE(Detect(Repeat(kJas, 5)).ok);
    const Detected six = Detect(Repeat(kJas, 6));
    EXPECT_TRUE(six.ok);
    EXPECT_EQ(six.format, 1u);
    // Empty lines are not counted among the 5,001 examined lines.
    EXPECT_TRUE(Detect(Repeat("\n", 6000) + Repeat(kJas, 6)).ok);
    EXPECT_FALSE(Detect(Repeat("x\n", 5000) + Repeat(kJas, 6)).ok);
    // Only the fifth space-separated word is looked at; tabs do not separate.
    EXPECT_FALSE(Detect(Repeat("a b c d x[ e\n", 6)).ok);
    // Leading and doubled spaces make no empty words, so "[e" is still the fifth.
    EXPECT_TRUE(Detect(Repeat("  a  b c d [e\n", 6)).ok);
    // "a\tb" is one word, which leaves "[e" as the fourth.
    EXPECT_FALSE(Detect(Repeat("a\tb c d [e\n", 6)).ok);
}

}  // namespace
}  // namespace sondar
