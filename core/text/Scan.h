#pragma once
// Numbers read the way the C library reads them from log text.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sondar {

// A "%d" conversion at `pos`: optional white space and a sign, then digits up
// to the first other character. False (and `pos` unchanged) without a digit.
// Values beyond 32 bits saturate.
bool ScanIntSlow(std::string_view s, std::size_t& pos, std::int32_t& out);
inline bool ScanInt(std::string_view s, std::size_t& pos, std::int32_t& out) {
    // Log headers are short runs of plain digits: read those here, the rest slowly.
    std::size_t i = pos;
    std::int32_t v = 0;
    while (i < s.size() && i - pos < 9 && s[i] >= '0' && s[i] <= '9')
        v = v * 10 + (s[i++] - '0');
    if (i == pos || (i < s.size() && s[i] >= '0' && s[i] <= '9')) return ScanIntSlow(s, pos, out);
    out = v;
    pos = i;
    return true;
}

// The leading integer as atoi reads it; 0 without digits.
std::int32_t LeadingInt(std::string_view s);

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Two digits at `p`, as a header's fixed places hold them.
inline std::int32_t TwoDigits(const char* p) {
    return (p[0] - '0') * 10 + (p[1] - '0');
}

}  // namespace sondar
