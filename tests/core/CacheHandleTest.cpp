// Cache handles typed by the user or taken from a log: one parser for the
// probe and the cache browser, so both ask for the same cache.
#include "process/CacheHandle.h"

#include <gtest/gtest.h>

#include <string>

namespace sondar {
namespace {

TEST(CacheHandleTest, ReadsHexadecimalUpToTheFirstOtherCharacterAndRefusesOver64Bits) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> expected;
    };
    constexpr std::uint64_t kAll = 0xFFFFFFFFFFFFFFFFull;
    const Case cases[] = {
        {"0A4A1CC0", 0x0A4A1CC0},
        {"a1b0", 0xA1B0},
        {"0x7F00ABCD", 0x7F00ABCD},
        {"0X7f00abcd", 0x7F00ABCD},
        {" \t\r\n\v\f0x0000A1B0", 0xA1B0},
        {"0xFFg1", 0xFF},
        {"A1B0 trailing", 0xA1B0},
        {"", 0},
        {"zz", 0},
        {"0x", 0},
        {"0xg", 0},
        {"+A1", 0},
        {"-A1", 0},
        {"x12", 0},
        {"ffffffffffffffff", kAll},
        {"0xFFFFFFFFFFFFFFFF", kAll},
        // Leading zeros add no bits.
        {"00000000000000000000000000000001", 1},
        {"0x0000000000000000ffffffffffffffff", kAll},
        // One bit more: refused, neither wrapped (to A1B0) nor clamped.
        {"10000000000000000", std::nullopt},
        {"0x1000000000000A1B0", std::nullopt},
        {"fffffffffffffffff", std::nullopt},
        {"123456789abcdef0123 and more", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        EXPECT_EQ(ParseCacheHandle(text), c.expected);
        EXPECT_EQ(ParseCacheHandle(std::u16string(text.begin(), text.end())), c.expected);
    }
}

TEST(CacheHandleTest, WideCharactersAreNotDigitsOrBlanks) {
    // U+FF10 is a fullwidth zero; U+3000 an ideographic space; U+0130 ends in 0x30.
    EXPECT_EQ(ParseCacheHandle(u"\uFF11\uFF12"), std::optional<std::uint64_t>(0));
    EXPECT_EQ(ParseCacheHandle(u"\u3000A1"), std::optional<std::uint64_t>(0));
    EXPECT_EQ(ParseCacheHandle(u"A\u0130"), std::optional<std::uint64_t>(0xA));
}

}  // namespace
}  // namespace sondar
