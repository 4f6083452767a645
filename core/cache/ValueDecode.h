#pragma once
// Reading member values out of a fetched record. Every reader takes the bytes
// the member may use and reads nothing beyond them; missing bytes count as 0.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cache/Member.h"

namespace sondar {

using RecordBytes = std::span<const unsigned char>;

// The member's bytes from its first byte `offset` in the record: its byte size,
// cut to what the record holds (none for a negative size or an offset past the end).
RecordBytes MemberBytes(const CMember& member, RecordBytes record, std::int64_t offset);

// The first four bytes as a signed little-endian integer.
std::int32_t ReadInt32(RecordBytes bytes);
// The bytes up to the first zero byte.
std::string_view ReadChars(RecordBytes bytes);
// The UTF-16LE units up to the first zero unit; an odd last byte is left out.
std::u16string ReadJChars(RecordBytes bytes);
// The first byte is not 0.
bool ReadBool(RecordBytes bytes);

struct DateParts {
    std::int16_t m_year = 0;
    std::int16_t m_month = 0;
    std::int16_t m_day = 0;
};
// Year, month and day as signed 16-bit integers at offsets 0, 2 and 4.
DateParts ReadDate(RecordBytes bytes);
// A calendar date with the year from 100 to 9999.
bool IsShownDate(const DateParts& date);

}  // namespace sondar
