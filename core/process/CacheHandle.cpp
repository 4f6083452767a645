/*
 * Reads a cache handle from hexadecimal text as an unsigned 64-bit number. Both public overloads
 * hand their text to one template, so narrow and UTF-16 input are accepted and refused by the same
 * rules.
 */
#include "process/CacheHandle.h"

namespace sondar {
namespace {

template <class Char>
bool IsBlank(Char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

template <class Char>
int HexDigit(Char c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a') + 10;
    if (c >= 'A' && c <= 'F') return int(c - 'A') + 10;
    return -1;
}

template <class Char>
std::optional<std::uint64_t> Parse(std::basic_string_view<Char> text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // "0x" counts only before a digit: "0xg" is the number 0.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigit(text[i + 2]) >= 0)
        i += 2;
    std::uint64_t value = 0;
    for (int digit; i < text.size() && (digit = HexDigit(text[i])) >= 0; ++i) {
        // A value above 0x0FFFFFFFFFFFFFFF already uses its top four bits, and the shift would
        // push them out. Sixteen digits F still pass; a seventeenth digit is refused.
        if (value > UINT64_MAX >> 4) return std::nullopt;
        value = value << 4 | std::uint64_t(digit);
    }
    return value;
}

}  // namespace

std::optional<std::uint64_t> ParseCacheHandle(std::string_view text) {
    return Parse(text);
}

std::optional<std::uint64_t> ParseCacheHandle(std::u16string_view text) {
    return Parse(text);
}

}  // namespace sondar
