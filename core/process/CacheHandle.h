#pragma once
// Cache handles as the user types them or the log shows them
// (`hCache:[0A4A1CC0]`): unsigned 64-bit numbers in hexadecimal.

#include <cstdint>
#include <optional>
#include <string_view>

namespace sondar {

// Leading blanks (space, tab, line ends, vertical tab, form feed), then an
// optional "0x" or "0X" when a hexadecimal digit follows it, then the digits
// up to the first other character; 0 without digits. None when the number
// does not fit 64 bits (leading zeros do not count), so it can never name
// some other, wrapped or clamped, handle.
std::optional<std::uint64_t> ParseCacheHandle(std::string_view text);
std::optional<std::uint64_t> ParseCacheHandle(std::u16string_view text);

}  // namespace sondar
