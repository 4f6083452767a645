/*
 * Converts Windows-1252 text to UTF-16 and UTF-8 and folds its case through tables built at
 * compile time. One table gives the code points of 0x80 to 0x9F, where the code page differs from
 * Latin-1; the other gives the upper case of each byte. Folding maps one byte to one byte, so
 * lengths and positions stay the same.
 */
#include "text/Cp1252.h"

#include "text/Utf8.h"

#include <array>
#include <cstdint>

namespace sondar {
namespace {

// Code points of 0x80..0x9F; the five bytes the code page leaves undefined map
// to the C1 control of the same value, as the platform's conversion does.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Starts from the identity, so bytes without an upper case in the code page, such as 0xDF (ß),
// stay themselves.
constexpr std::array<unsigned char, 256> MakeUpperTable() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    for (int i = 'a'; i <= 'z'; ++i)
        t[i] = static_cast<unsigned char>(i - 32);
    t[0x9A] = 0x8A;  // š -> Š
    t[0x9C] = 0x8C;  // œ -> Œ
    t[0x9E] = 0x8E;  // ž -> Ž
    t[0xFF] = 0x9F;  // ÿ -> Ÿ
    for (int i = 0xE0; i <= 0xFE; ++i) {
        // Without the exception ÷ (0xF7) would turn into × (0xD7), and the two signs would compare
        // equal.
        if (i != 0xF7) t[i] = static_cast<unsigned char>(i - 32);  // à..þ except ÷
    }
    return t;
}

constexpr std::array<unsigned char, 256> kUpper = MakeUpperTable();

}  // namespace

std::u16string ToUtf16(std::string_view cp1252) {
    std::u16string out;
    out.reserve(cp1252.size());
    for (char ch : cp1252) {
        // Where char is signed, bytes from 0x80 are negative, and the range tests and table index
        // would go wrong without this cast.
        const auto b = static_cast<unsigned char>(ch);
        // Outside the table the byte value is the code point: 0xE9 becomes U+00E9, while 0x80
        // becomes U+20AC.
        out.push_back(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t{b});
    }
    return out;
}

void AppendUtf8(std::string& out, std::string_view cp1252) {
    for (char ch : cp1252) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out.push_back(ch);
        } else if (b < 0xA0) {
            AppendCodePoint(out, kHigh[b - 0x80]);
        } else {
            AppendCodePoint(out, b);
        }
    }
}

std::string ToUtf8(std::string_view cp1252) {
    std::string out;
    // A lower bound only: ASCII takes one byte, but 0x80 (€) grows to three.
    out.reserve(cp1252.size());
    AppendUtf8(out, cp1252);
    return out;
}

char UpperChar(char c) {
    return static_cast<char>(kUpper[static_cast<unsigned char>(c)]);
}

std::string ToUpper(std::string_view cp1252) {
    std::string out(cp1252);
    for (char& c : out)
        c = UpperChar(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Texts of different length cannot match, since folding never changes the length; the loop may
    // then index both by the same position.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperChar(a[i]) != UpperChar(b[i])) return false;
    }
    return true;
}

}  // namespace sondar
