/*
 * Turns the bytes of a profile file into one working text and back, keeping the mark and encoding
 * beside the text so that the file can be rebuilt. Decoding picks the form by the mark; UTF-16 is
 * converted to UTF-8, while marked UTF-8 and unmarked bytes are taken as they are. Callers'
 * strings pass through ToWorking before they meet the text and through FromWorking on the way out,
 * both given the encoding that decoding found.
 */
#include "config/ProfileText.h"

#include "text/Cp1252.h"
#include "text/Utf8.h"

#include <array>

namespace sondar::config {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

bool Starts(std::string_view bytes, std::string_view mark) {
    return bytes.substr(0, mark.size()) == mark;
}

// One code point of UTF-8 at `pos`, which is moved past it; -1 for a byte
// that does not start a well-formed sequence (then one byte is passed).
// Surrogate code points in three bytes are taken: they are how a lone UTF-16
// surrogate is kept.
long NextCodePoint(std::string_view text, std::size_t& pos) {
    // The position moves past the lead byte at once, so a caller's loop advances even on bad
    // input. A failed sequence leaves its other bytes to be read one by one.
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;
    int more = 0;
    long c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        c = lead & 0x07;
    } else {
        return -1;
    }
    // Checked before the loop below, which indexes these bytes without a test of its own.
    if (pos + std::size_t(more) > text.size()) return -1;
    for (int i = 0; i < more; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + std::size_t(i)]);
        if ((b & 0xC0) != 0x80) return -1;
        // Each following byte adds six bits: E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
        c = (c << 6) | (b & 0x3F);
    }
    const long smallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses a value written in more bytes than it needs: E0 80 80 gives 0, below the 0x800 that
    // three bytes start at.
    if (c < smallest[more] || c > 0x10FFFF) return -1;
    pos += std::size_t(more);
    return c;
}

void AppendUnit(std::string& out, char16_t unit, bool bigEndian) {
    const char high = char(unit >> 8);
    const char low = char(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

// The Windows-1252 byte of each code point from U+0080 to U+009F and of
// those 0x80..0x9F stand for elsewhere, 0 where there is none.
char Cp1252Of(long c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
    // Built once, on first use, by converting each byte from 0x80 to 0x9F, so the table agrees
    // with the ToUtf16 used elsewhere.
    static const std::array<std::pair<char16_t, char>, 32> high = [] {
        std::array<std::pair<char16_t, char>, 32> table{};
        for (int b = 0x80; b < 0xA0; ++b)
            table[std::size_t(b - 0x80)] = {ToUtf16(std::string(1, char(b)))[0], char(b)};
        return table;
    }();
    for (const auto& [unit, byte] : high)
        if (long(unit) == c) return byte;
    return 0;
}

}  // namespace

ProfileText DecodeProfile(std::string bytes) {
    ProfileText text;
    if (Starts(bytes, kUtf8Mark)) {
        text.m_encoding = ProfileEncoding::Utf8;
        text.m_mark = kUtf8Mark;
        text.m_text = bytes.substr(kUtf8Mark.size());
        return text;
    }
    const bool little = Starts(bytes, kUtf16LeMark);
    if (!little && !Starts(bytes, kUtf16BeMark)) {
        text.m_text = std::move(bytes);
        return text;
    }
    text.m_encoding = little ? ProfileEncoding::Utf16Le : ProfileEncoding::Utf16Be;
    text.m_mark = bytes.substr(0, 2);
    const std::size_t units = (bytes.size() - 2) / 2;
    // An odd byte cannot form a unit; it is set aside here and put back at the very end by
    // EncodeProfile.
    if ((bytes.size() - 2) % 2 != 0) text.m_tail = bytes.substr(bytes.size() - 1);
    auto unitAt = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[2 + 2 * i]);
        const auto b = static_cast<unsigned char>(bytes[3 + 2 * i]);
        return char16_t(little ? (b << 8 | a) : (a << 8 | b));
    };
    text.m_text.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = unitAt(i);
        // Only a high surrogate directly followed by a low one is joined. Any other surrogate,
        // such as a high one in the last unit, is appended alone below and so comes back as the
        // same unit.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const char16_t next = unitAt(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendCodePoint(text.m_text,
                                0x10000 + ((char32_t(unit) - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendCodePoint(text.m_text, unit);
    }
    return text;
}

std::string EncodeProfile(const ProfileText& text) {
    if (text.m_encoding == ProfileEncoding::Ansi) return text.m_text;
    // Not parsed again, so malformed UTF-8 in the file is written back byte for byte.
    if (text.m_encoding == ProfileEncoding::Utf8) return text.m_mark + text.m_text;
    const bool bigEndian = text.m_encoding == ProfileEncoding::Utf16Be;
    std::string out = text.m_mark;
    // Two bytes out for each byte in is the upper limit: ASCII doubles, and longer sequences grow
    // less or not at all.
    out.reserve(out.size() + 2 * text.m_text.size() + text.m_tail.size());
    for (std::size_t pos = 0; pos < text.m_text.size();) {
        const long c = NextCodePoint(text.m_text, pos);
        if (c < 0) {
            AppendUnit(out, u'?', bigEndian);  // cannot come from a decoded file
        } else if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its upper part 0x3D gives D83D, its low ten bits
            // 0x200 give DE00.
            AppendUnit(out, char16_t(0xD800 + ((c - 0x10000) >> 10)), bigEndian);
            AppendUnit(out, char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)), bigEndian);
        } else {
            AppendUnit(out, char16_t(c), bigEndian);
        }
    }
    return out + text.m_tail;
}

std::string ToWorking(ProfileEncoding encoding, std::string_view cp1252) {
    return encoding == ProfileEncoding::Ansi ? std::string(cp1252) : ToUtf8(cp1252);
}

std::string FromWorking(ProfileEncoding encoding, std::string_view text) {
    if (encoding == ProfileEncoding::Ansi) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const long c = NextCodePoint(text, pos);
        if (c >= 0x10000) {
            out += "??";
            continue;
        }
        const char byte = c < 0 ? 0 : Cp1252Of(c);
        // Cp1252Of returns 0 both for a real NUL and for no match, so the code point itself tells
        // them apart.
        out += byte != 0 || c == 0 ? byte : '?';
    }
    return out;
}

}  // namespace sondar::config
