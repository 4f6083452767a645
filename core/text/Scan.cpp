/*
 * Reads a decimal integer out of log text for the cases the inline ScanInt leaves over, such as
 * leading blanks, a sign or ten and more digits, and builds the atoi-like read on ScanInt.
 */
#include "text/Scan.h"

#include <algorithm>
#include <limits>

namespace sondar {

bool ScanIntSlow(std::string_view s, std::size_t& pos, std::int32_t& out) {
    std::size_t i = pos;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // Capping at 2147483648 keeps the next multiplication by ten far inside 64 bits, however
        // many digits follow, and still lets -2147483648 come out exact.
        value = std::min(value * 10 + (s[i] - '0'), kLimit);
    }
    if (negative) value = -value;
    out = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    pos = i;
    return true;
}

std::int32_t LeadingInt(std::string_view s) {
    std::size_t pos = 0;
    std::int32_t value = 0;
    ScanInt(s, pos, value);
    return value;
}

}  // namespace sondar
