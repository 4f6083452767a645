#include "MathNumeric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>

// GCC 12 at -O3 takes the strings of the braced case tables below for maybe
// uninitialised when their destructors are inlined; they are not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

// The formatter as the program gets it: from the built library, by name.
class CacheMathNumeric : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_library = dlopen(SONDAR_JDEKRNL, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_library, nullptr) << dlerror();
        s_format = reinterpret_cast<FormatMathNumericFn>(dlsym(s_library, "FormatMathNumeric"));
        ASSERT_NE(s_format, nullptr);
    }
    static void TearDownTestSuite() {
        if (s_library) dlclose(s_library);
    }

    static inline void* s_library = nullptr;
    static inline FormatMathNumericFn s_format = nullptr;
};

constexpr std::size_t kUnits = kMathNumericOutputBytes / 2;
constexpr char16_t kSentinel = 0xBEEF;

struct Record {
    std::string digits;  // the digit bytes as stored, up to 33
    unsigned char sign = 0;
    std::int16_t decimals = 0;
    unsigned char fill = 0;  // every other byte
};

// Formats `r` held in exactly 50 bytes of its own (so a read past it shows
// under the address sanitizer) into an output with sentinels behind its 128
// bytes; checks the sentinels and the last unit, and returns the text.
std::u16string Format(FormatMathNumericFn format, const Record& r, std::int32_t& result) {
    std::vector<unsigned char> record(kMathNumericSize, r.fill);
    std::fill_n(record.begin(), kMathNumericDigits, 0);
    std::memcpy(record.data(), r.digits.data(), std::min<std::size_t>(r.digits.size(), 33));
    record[33] = r.sign;
    record[36] = static_cast<unsigned char>(r.decimals);
    record[37] = static_cast<unsigned char>(static_cast<std::uint16_t>(r.decimals) >> 8);
    std::vector<char16_t> output(kUnits + 16, kSentinel);
    result = format(output.data(), record.data());
    for (std::size_t i = kUnits; i < output.size(); ++i)
        EXPECT_EQ(output[i], kSentinel) << "written past the output at unit " << i;
    EXPECT_EQ(output[kUnits - 1], 0);
    return std::u16string(output.data());
}

std::u16string Wide(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST_F(CacheMathNumeric, FormatsValidRecords) {
    const std::string nines(32, '9');
    struct Case {
        Record record;
        std::string text;
    };
    const Case cases[] = {
        {{"12345", 0, 2}, "123.45"},
        {{"12345", '-', 2}, "-123.45"},
        {{"12345", ' ', 0}, "12345"},
        {{"5", 0, 3}, "0.005"},
        {{"00120", 0, 1}, "12.0"},
        {{"", 0, 0}, "0"},
        {{"", '-', 2}, "0.00"},
        {{"000", '-', 0}, "0"},
        {{"12", 0, 2}, "0.12"},
        {{nines, '-', 0}, "-" + nines},
        {{nines, '-', 32}, "-0." + nines},
        {{"1", '-', 32, 0xFF},
         "-0." + std::string(31, '0') + "1"},  // the unused fields do not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::int32_t result = -1;
        EXPECT_EQ(Format(s_format, c.record, result), Wide(c.text));
        EXPECT_EQ(result, 0);
    }
}

TEST_F(CacheMathNumeric, AwkwardRecordsGiveAnEmptyTextAndAnError) {
    const Record cases[] = {
        {"12a4", 0, 0},
        {"-12", 0, 0},
        {"1.5", 0, 0},
        {std::string(33, '1'), 0, 0},  // no zero among the digit bytes
        {"123", '+', 0},
        {"123", 0xFF, 0},
        {"123", 0, -1},
        {"123", 0, 33},
        {"123", 0, 32767},
        {"123", 0, -32768},
        {std::string(33, '\xFF'), 0xFF, -1, 0xFF},
    };
    for (const Record& r : cases) {
        SCOPED_TRACE(r.digits);
        std::int32_t result = 0;
        EXPECT_EQ(Format(s_format, r, result), u"");
        EXPECT_NE(result, 0);
    }
}

TEST_F(CacheMathNumeric, NoRecordWritesAnEmptyText) {
    std::vector<char16_t> output(kUnits, kSentinel);
    EXPECT_NE(s_format(output.data(), nullptr), 0);
    EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](char16_t c) { return c == 0; }));
    const unsigned char record[kMathNumericSize] = {'1'};
    EXPECT_NE(s_format(nullptr, record), 0);
}

}  // namespace
