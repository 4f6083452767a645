/*
 * Converts command-line texts and paths between UTF-8 and Windows-1252. Both public functions
 * first run the strict decoder and take its refusal as the sign that the bytes are not UTF-8.
 * ArgumentToCp1252 then looks up each code point in a table built on the first call that needs it,
 * while PathAsUtf8 uses the decoding just as a test.
 */
#include "TextInput.h"

#include <array>
#include <cstdint>
#include <vector>

#include "text/Cp1252.h"

namespace sondar::cli {
namespace {

// Decodes strict UTF-8 (no overlongs, no surrogates); false on any bad sequence.
bool DecodeUtf8(std::string_view s, std::vector<char32_t>& out) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            cp = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text: a three-byte lead as the last byte but one
        // has `extra` 2, and i + 2 equals the size.
        if (i + static_cast<std::size_t>(extra) >= s.size() && extra > 0) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Two-byte overlongs are already shut out by the lower bound C2 above. The longer ones
        // show in the value: E0 80 80 decodes to 0, which is below 0x800.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
            return false;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// The code point of every Windows-1252 byte, taken from the core's own decoding.
std::array<char32_t, 256> CodePoints() {
    std::array<char32_t, 256> table{};
    std::vector<char32_t> cp;
    for (int b = 0; b < 256; ++b) {
        cp.clear();
        DecodeUtf8(ToUtf8(std::string(1, static_cast<char>(b))), cp);
        table[b] = cp.empty() ? 0 : cp[0];
    }
    return table;
}

}  // namespace

std::optional<std::string> ArgumentToCp1252(std::string_view arg) {
    std::vector<char32_t> cps;
    if (!DecodeUtf8(arg, cps)) return std::string(arg);
    static const std::array<char32_t, 256> table = CodePoints();
    std::string out;
    out.reserve(cps.size());
    for (char32_t cp : cps) {
        int byte = -1;
        // Stops at the first match, so the lowest byte wins if two bytes share a code point.
        for (int b = 0; b < 256 && byte < 0; ++b) {
            if (table[b] == cp) byte = b;
        }
        if (byte < 0) return std::nullopt;
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

std::string PathAsUtf8(std::string_view path) {
    std::vector<char32_t> cps;
    if (DecodeUtf8(path, cps)) return std::string(path);
    return ToUtf8(path);
}

}  // namespace sondar::cli
