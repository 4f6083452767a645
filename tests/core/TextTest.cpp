#include <gtest/gtest.h>

#include <string>

#include "base/LogDetail.h"
#include "base/TextKeyTable.h"
#include "base/TextStore.h"
#include "model/ExtraPool.h"
#include "text/Cp1252.h"
#include "text/Hash.h"
#include "text/Scan.h"

namespace sondar {
namespace {

TEST(Cp1252, DecodesToUtf8) {
    EXPECT_EQ(ToUtf8("abc"), "abc");
    EXPECT_EQ(ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
    EXPECT_EQ(ToUtf8("\xE9"), "\xC3\xA9");      // e acute
    EXPECT_EQ(ToUtf8("\x81"), "\xC2\x81");      // undefined byte keeps its value
}

TEST(Cp1252, UpperCasesLettersOfTheCodePage) {
    EXPECT_EQ(ToUpper("recall Calling"), "RECALL CALLING");
    EXPECT_EQ(ToUpper("\xE9\x9C\xFF\xDF\xF7"), "\xC9\x8C\x9F\xDF\xF7");  // é œ ÿ ß ÷
    EXPECT_TRUE(EqualsNoCase("TableA", "tablea"));
    EXPECT_FALSE(EqualsNoCase("TableA", "tableb"));
}

// Texts of every length up to past two steps: each byte counts, the length too,
// and a text read out of a longer buffer hashes as itself.
TEST(HashText, EveryByteAndTheLengthCount) {
    const std::string buffer = "Calling Business function F4211FSEditLine from Level 1 xyz";
    for (std::size_t n = 0; n <= 40; ++n) {
        const std::string text = buffer.substr(0, n);
        const std::size_t hash = HashText(text);
        EXPECT_EQ(hash, HashText(std::string_view(buffer).substr(0, n))) << n;
        if (n > 0) {
            EXPECT_NE(hash, HashText(buffer.substr(0, n - 1))) << n;
        }
        for (std::size_t i = 0; i < n; ++i) {
            std::string changed = text;
            changed[i] ^= 0x20;
            EXPECT_NE(hash, HashText(changed)) << n << " at " << i;
        }
    }
}

TEST(TextStore, StoresAndInterns) {
    TextArena arena;
    TextPool pool(arena);
    Text a = pool.Intern("WORKER");
    Text b = pool.Intern(std::string("WORK") + "ER");
    EXPECT_EQ(a.view().data(), b.view().data());
    EXPECT_EQ(a.view(), "WORKER");
    EXPECT_TRUE(pool.Intern("").empty());
    std::string big(3 << 20, 'x');
    EXPECT_EQ(arena.Store(big).size(), big.size());
    EXPECT_EQ(Text().view(), "");
}

TEST(TextKeyTable, KeepsTheFirstValueOfEachKeyThroughGrowth) {
    TextKeyTable<int> table;
    EXPECT_EQ(table.Find("F0911"), nullptr);
    // Keys that are prefixes of each other, an empty one and a key with a
    // zero byte stay apart; far more keys than the first array holds.
    const std::string zero("F0\0911", 6);
    EXPECT_EQ(table.Emplace("F0911", 1), 1);
    EXPECT_EQ(table.Emplace("F091", 2), 2);
    EXPECT_EQ(table.Emplace("", 3), 3);
    EXPECT_EQ(table.Emplace(zero, 4), 4);
    for (int i = 0; i < 1000; ++i)
        table.Emplace("T" + std::to_string(i), 100 + i);
    EXPECT_EQ(table.Emplace("F0911", 9), 1);  // a known key keeps its value
    ASSERT_NE(table.Find("F0911"), nullptr);
    EXPECT_EQ(*table.Find("F0911"), 1);
    EXPECT_EQ(*table.Find("F091"), 2);
    EXPECT_EQ(*table.Find(""), 3);
    EXPECT_EQ(*table.Find(zero), 4);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(*table.Find("T" + std::to_string(i)), 100 + i);
    EXPECT_EQ(table.Find("F09"), nullptr);
    EXPECT_EQ(table.Find("T1000"), nullptr);
}

TEST(MonthText, KeepsPiecesOfTheMonthString) {
    EXPECT_EQ(MonthText::FromWord("Mar").view(), "Mar");
    EXPECT_EQ(MonthText::FromWord("ebM").view(), "ebM");
    EXPECT_EQ(MonthText::FromWord("an").view(), "an");
    EXPECT_EQ(MonthText::FromWord("March").view(), "MONTH");
    EXPECT_EQ(MonthText::FromWord("").view(), "MONTH");
    EXPECT_EQ(MonthText().view(), "MONTH");
}

struct ElapsedCase {
    std::uint64_t earlier, later, expected;
};

TEST(ElapsedMicros, FollowsTheOneRule) {
    const auto t = [](int h, int m, int s, int us) { return TimeOfDay(h, m, s, us); };
    const ElapsedCase cases[] = {
        {t(10, 0, 0, 0), t(10, 0, 1, 500000), 1'500'000},
        {t(10, 0, 0, 0), t(9, 59, 59, 0), 46'798'999'999},      // small step back
        {t(12, 59, 59, 999999), t(1, 0, 0, 0), 3'600'000'000},  // 12-hour clock
        {t(12, 59, 59, 0), t(1, 0, 1, 0), 3'601'999'999},
        {t(23, 0, 0, 0), t(1, 0, 0, 0), 7'200'000'000},  // midnight crossing
        {t(1, 0, 0, 0), t(1, 0, 0, 0), 0},
        {t(0, 0, 0, 0), t(30, 0, 0, 0), 108'000'000'000},  // forward: the plain difference
        // The edges of the three rules for a step back.
        {46'799'999'999, 0, 0},
        {46'800'000'000, 0, 86'400'000'000 - 46'800'000'000},
        {t(24, 0, 0, 0), t(0, 0, 0, 0), 0},  // exactly a day back
        {t(24, 0, 0, 1), t(0, 0, 0, 0), 0},  // more than a day back: no time, no wrap
        {t(30, 0, 0, 0), t(1, 0, 0, 0), 0},
        {t(99, 59, 59, 999999), t(0, 0, 0, 1), 0},
        {~std::uint64_t{0}, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ElapsedMicros(c.earlier, c.later), c.expected) << c.earlier << " -> " << c.later;
    }
}

}  // namespace
}  // namespace sondar

namespace sondar {
namespace {

TEST(ExtraPool, SharesOneRecordPerSetOfFields) {
    TextArena arena;
    TextPool texts(arena);
    ExtraPool pool;
    EXPECT_EQ(pool.Intern(CLogExtra{}), nullptr);  // nothing to keep

    CLogExtra a;
    a.m_sqlTable = texts.Intern("PRODDTA.F4211");
    CLogExtra b;
    b.m_eventText = texts.Intern("Row Exit");
    const CLogExtra* first = pool.Intern(a);
    EXPECT_EQ(pool.Intern(b)->m_eventText.view(), "Row Exit");
    EXPECT_EQ(pool.Intern(a), first);  // found again after another record

    CLogExtra odd = a;
    SetTimeFields(odd, 9, 75, 3, 0);  // a minute of 75 must be kept as written
    const CLogExtra* kept = pool.Intern(odd);
    EXPECT_NE(kept, first);
    CLogDetail e;
    e.m_timeOfDay = TimeOfDay(9, 75, 3, 0);
    e.m_extra = kept;
    EXPECT_EQ(e.Minute(), 75);
    EXPECT_EQ(e.SqlTable(), "PRODDTA.F4211");
    e.m_extra = nullptr;
    EXPECT_EQ(e.Hour(), 10);  // read back from the time of day
    EXPECT_EQ(e.Minute(), 15);
}

}  // namespace
}  // namespace sondar

namespace sondar {
namespace {

TEST(ScanInt, ReadsAsTheCLibraryDoes) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
        std::size_t end;
    } cases[] = {
        {"12:", true, 12, 2},
        {"000250", true, 250, 6},
        {"+5", true, 5, 2},
        {" \t-7x", true, -7, 4},
        {"2147483647", true, 2147483647, 10},
        {"99999999999", true, 2147483647, 11},  // saturates
        {"-99999999999", true, -2147483647 - 1, 12},
        {"x1", false, 0, 0},
        {"", false, 0, 0},
        {"-", false, 0, 0},
    };
    for (const auto& c : cases) {
        std::size_t pos = 0;
        std::int32_t v = 0;
        EXPECT_EQ(ScanInt(c.text, pos, v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(pos, c.end) << c.text;
    }
    EXPECT_EQ(LeadingInt("05"), 5);
    EXPECT_EQ(LeadingInt("day"), 0);
}

}  // namespace
}  // namespace sondar
