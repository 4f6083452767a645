#pragma once
// Numbers read the way the C library reads them from log text.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sondar {

// A "%d" conversion at `pos`: optional white space and a sign, then digits up
// to the first other character. False (and `pos` unchanged) without a digit.
// Values beyond 32 bits saturate.
bool ScanInt(std::string_view s, std::size_t& pos, std::int32_t& out);

// The leading integer as atoi reads it; 0 without digits.
std::int32_t LeadingInt(std::string_view s);

}  // namespace sondar
