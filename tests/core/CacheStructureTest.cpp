/*
 * Pins down how a pasted C-like declaration becomes the member list of a CCacheDS, and how record
 * size and offsets follow from that list. Declarations go through Parsed, which fills a fresh
 * CCacheDS and prints it with Describe, so one string comparison covers name, type, code, size,
 * length and flags. The size tests skip the parser and append members made by Sized, which allows
 * extreme and negative sizes.
 */
#include "cache/CacheDS.h"

#include <gtest/gtest.h>

#include <limits>

namespace sondar {
namespace {

std::string Ascii(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out.push_back(static_cast<char>(c));
    return out;
}

std::u16string Wide(std::string_view text) {
    return {text.begin(), text.end()};
}

// "name type code size*length [unsigned] [pointer]" for each member, joined by " | ".
std::string Describe(const CCacheDS& ds) {
    std::string out;
    for (const CMember& m : ds.Members()) {
        // The separator goes in front of the second and later members, so a list with no members
        // gives the empty string that several parse cases expect.
        if (!out.empty()) out += " | ";
        out += Ascii(m.m_name) + " " + Ascii(m.m_typeName) + " " + std::to_string(m.m_typeCode) +
               " " + std::to_string(m.m_elementSize) + "*" + std::to_string(m.m_arrayLength);
        if (m.m_unsigned) out += " unsigned";
        if (m.m_pointer) out += " pointer";
    }
    return out;
}

std::string Parsed(std::string_view text) {
    CCacheDS ds;
    ds.ParseStructure(Wide(text));
    return Describe(ds);
}

// long and ID share code 2 and size 4 and differ in the unsigned flag alone. A word that is not a
// type gives an empty optional, not a default member.
TEST(CacheStructure, TypeWordsGiveTheirCodeAndSize) {
    struct Case {
        const char16_t* word;
        std::int32_t code;
        std::int32_t size;
        bool isUnsigned;
    };
    const Case cases[] = {
        {u"int", 1, 4, false},   {u"long", 2, 4, false},          {u"ID", 2, 4, true},
        {u"short", 3, 2, false}, {u"VOID", 5, 8, false},          {u"char", 6, 1, false},
        {u"JCHAR", 7, 2, false}, {u"MATH_NUMERIC", 8, 50, false}, {u"JDEDATE", 9, 6, false},
        {u"bool", 10, 4, false}, {u"BOOL", 10, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Ascii(c.word));
        const std::optional<CMember> m = CreateMember(c.word, u"");
        ASSERT_TRUE(m);
        EXPECT_EQ(m->m_typeCode, c.code);
        EXPECT_EQ(m->m_elementSize, c.size);
        EXPECT_EQ(m->m_arrayLength, 1);
        EXPECT_EQ(m->m_unsigned, c.isUnsigned);
        EXPECT_FALSE(m->m_pointer);
        EXPECT_EQ(m->m_typeName, c.word);
        EXPECT_TRUE(m->m_name.empty());
    }
    // Exact case only; the file-only code 4 has no word.
    for (const char16_t* word : {u"Int", u"LONG", u"Bool", u"jchar", u"", u"unsigned", u"struct"})
        EXPECT_FALSE(CreateMember(word, u"")) << Ascii(word);
}

// A star makes the size 4, so MATH_NUMERIC drops from 50 to 4 but keeps its code. A modifier other
// than the exact word unsigned is ignored: the member is still created, as signed.
TEST(CacheStructure, CreateMemberStarsAndModifier) {
    const std::optional<CMember> p = CreateMember(u"MATH_NUMERIC**", u"");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->m_pointer);
    EXPECT_EQ(p->m_elementSize, 4);
    EXPECT_EQ(p->m_typeCode, kTypeMathNumeric);
    EXPECT_EQ(p->m_typeName, u"MATH_NUMERIC");
    EXPECT_TRUE(CreateMember(u"long", u"unsigned")->m_unsigned);
    EXPECT_FALSE(CreateMember(u"long", u"Unsigned")->m_unsigned);
    EXPECT_FALSE(CreateMember(u"long", u"unsigned ")->m_unsigned);
}

// A number in the brackets becomes the length; zero, no digits or no closing bracket leave the old
// length alone. Reading skips a leading blank and stops at the first non-digit, so [ 7x] gives 7.
// A negative number is kept, and one past 32 bits becomes 2147483647.
TEST(CacheStructure, NamesWithArrayLengths) {
    struct Case {
        const char16_t* word;
        const char16_t* name;
        std::int32_t length;
    };
    const Case cases[] = {
        {u"szName[11]", u"szName", 11},
        {u"a[0]", u"a", 5},
        {u"a[x]", u"a", 5},
        {u"a[]", u"a", 5},
        {u"a[3", u"a", 5},
        {u"a]3[", u"a]3", 5},
        {u"a[ 7x]", u"a", 7},
        {u"a[-2]", u"a", -2},
        {u"a[99999999999]", u"a", 2147483647},
        {u"plain", u"plain", 5},
        {u"[4]", u"", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Ascii(c.word));
        CMember m;
        // No case spells out 5, so a 5 afterwards shows that SetName did not touch the length.
        m.m_arrayLength = 5;
        m.SetName(c.word);
        EXPECT_EQ(m.m_name, c.name);
        EXPECT_EQ(m.m_arrayLength, c.length);
    }
}

TEST(CacheStructure, ParsesTheDeclarationOfACache) {
    CCacheDS ds;
    ds.ParseStructure(
        u"typedef struct { JCHAR szName[11]; unsigned long nCount; MATH_NUMERIC mnAmount; } "
        u"MYCACHE");
    EXPECT_EQ(Describe(ds),
              "szName JCHAR 7 2*11 | nCount long 2 4*1 unsigned | mnAmount MATH_NUMERIC 8 50*1");
    // Members are packed with no alignment gaps: 11 units of 2 bytes end at 22, where the 4-byte
    // nCount starts, mnAmount follows at 26, and its 50 bytes end the record at 76.
    EXPECT_EQ(ds.RecordSize(), 76);
    EXPECT_EQ(ds.Offsets(), (std::vector<std::int64_t>{0, 22, 26}));
}

TEST(CacheStructure, ParseCases) {
    struct Case {
        const char* text;
        const char* members;
    };
    const Case cases[] = {
        {"char* p;", "p char 6 4*1 pointer"},
        {"char * p;", "p char 6 4*1 pointer"},
        {"char *p;", "p char 6 4*1 pointer"},
        {"JCHAR **pp[3];", "pp JCHAR 7 4*3 pointer"},
        {"char p[10];", "p char 6 1*10"},
        {"unsigned int x;", "x int 1 4*1 unsigned"},
        {"int unsigned x;", "unsigned int 1 4*1"},
        {"long a b;", "a long 2 4*1"},
        {"long;", ""},
        {"int a; /* old: int b; */ int c;", "a int 1 4*1 | c int 1 4*1"},
        {"int a; int b", "a int 1 4*1 | b int 1 4*1"},
        {"int a; int", "a int 1 4*1"},
        {"int\ta;\r\nlong\nb;;;", "a int 1 4*1 | b long 2 4*1"},
        {"/* x */ int /* y */ a; /*/ int b; */ int c;", "a int 1 4*1 | c int 1 4*1"},
        {"int a; /* never closed; int b;", "a int 1 4*1 | b int 1 4*1"},
        {"struct tag { ID idObject; BOOL bDone; } X;",
         "idObject ID 2 4*1 unsigned | bDone BOOL 10 4*1"},
        {"unsigned x; int ;", ""},
        {"", ""},
        {"; ; ;", ""},
        {"int * ;", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parsed(c.text), c.members) << c.text;
}

TEST(CacheStructure, ParseReplacesEveryMember) {
    CCacheDS ds;
    ds.ParseStructure(u"int a; int b;");
    ds.ParseStructure(u"nothing here");
    EXPECT_TRUE(ds.Empty());
    EXPECT_EQ(ds.RecordSize(), 0);
}

TEST(CacheStructure, MemberRowsShowNameTypeAndLength) {
    CCacheDS ds;
    ds.ParseStructure(u"char* p; JCHAR sz[11];");
    const std::vector<MemberRow> rows = ds.MemberRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].m_name, u"p");
    EXPECT_EQ(rows[0].m_typeName, u"char");
    EXPECT_EQ(rows[0].m_arrayLength, u"1");
    EXPECT_EQ(rows[1].m_arrayLength, u"11");
    ds.RemoveAt(0);
    // One member is left by now, so index 7 is past the end and must change nothing.
    ds.RemoveAt(7);
    EXPECT_EQ(Describe(ds), "sz JCHAR 7 2*11");
}

CMember Sized(std::int32_t elementSize, std::int32_t length) {
    CMember m;
    m.m_name = u"m";
    m.m_typeCode = kTypeChar;
    m.m_elementSize = elementSize;
    m.m_arrayLength = length;
    return m;
}

// The limit is 16 << 20 bytes, itself still accepted; one byte more is refused. A negative member
// is refused even when the sum is positive, as with 100 - 40 = 60. An empty layout also returns 0,
// so the error text is what tells it from a refusal.
TEST(CacheStructure, RecordSizeIsCheckedBeforeAnyFetch) {
    struct Case {
        std::vector<CMember> members;
        std::int32_t size;  // 0 with an error when refused
        bool refused;
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const Case cases[] = {
        {{}, 0, false},
        {{Sized(50, 3), Sized(2, 11)}, 172, false},
        {{Sized(1, 16 << 20)}, 16 << 20, false},
        {{Sized(1, 16 << 20), Sized(1, 1)}, 0, true},
        {{Sized(kMax, kMax)}, 0, true},    // 64-bit product, far past 32 bits
        {{Sized(65536, 65536)}, 0, true},  // wraps to 0 in 32 bits
        {{Sized(kMax, kMax), Sized(kMax, kMax), Sized(kMax, kMax), Sized(kMax, kMax),
          Sized(kMax, kMax)},
         0,
         true},  // would overflow even 64 bits when summed naively
        {{Sized(4, -1)}, 0, true},
        {{Sized(100, 1), Sized(-4, 10)}, 0, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        CCacheDS ds;
        for (const CMember& m : cases[i].members)
            ds.Append(m);
        std::string error;
        EXPECT_EQ(CheckedRecordSize(ds, error), cases[i].size);
        EXPECT_EQ(!error.empty(), cases[i].refused) << error;
    }
}

TEST(CacheStructure, RecordSizeAndOffsetsStayInRangeForAnyFileValues) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    CCacheDS ds;
    for (int i = 0; i < 5; ++i)
        ds.Append(Sized(kMax, kMax));
    ds.Append(Sized(-kMax, kMax));
    // The total is clamped along the way: two members of kMax * kMax still fit in 64 bits, the
    // third reaches the limit, and the negative one is then taken off the clamped value.
    EXPECT_EQ(ds.RecordSize(),
              std::numeric_limits<std::int64_t>::max() - std::int64_t{kMax} * kMax);
    // Negative members take no room; offsets stop at the 64-bit limit.
    EXPECT_EQ(ds.Offsets().back(), std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace sondar
