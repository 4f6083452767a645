/*
 * Cuts a member's bytes out of a record and turns them into integers, text, flags or dates.
 * MemberBytes does the bounds work once, and the readers take the span it returns. A span shorter
 * than the type is allowed, because ByteAt supplies 0 for what is missing.
 */
#include "cache/ValueDecode.h"

#include <algorithm>

namespace sondar {
namespace {

// Returns an unsigned 32-bit value so that shifting a byte by 24 cannot overflow a signed int.
std::uint32_t ByteAt(RecordBytes bytes, std::size_t i) {
    return i < bytes.size() ? bytes[i] : 0;
}

std::int16_t Int16At(RecordBytes bytes, std::size_t i) {
    return static_cast<std::int16_t>(ByteAt(bytes, i) | ByteAt(bytes, i + 1) << 8);
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

RecordBytes MemberBytes(const CMember& member, RecordBytes record, std::int64_t offset) {
    const std::int64_t size = member.ByteSize();
    if (size <= 0 || offset < 0 || offset >= std::int64_t(record.size())) return {};
    const std::int64_t left = std::int64_t(record.size()) - offset;
    // A 4-byte member at offset 8 of a 10-byte record gets 2 bytes.
    return record.subspan(std::size_t(offset), std::size_t(std::min(size, left)));
}

std::int32_t ReadInt32(RecordBytes bytes) {
    return static_cast<std::int32_t>(ByteAt(bytes, 0) | ByteAt(bytes, 1) << 8 |
                                     ByteAt(bytes, 2) << 16 | ByteAt(bytes, 3) << 24);
}

std::string_view ReadChars(RecordBytes bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    // The view points into the record, so the record must outlive it. Without a zero byte it
    // covers the whole span.
    return {reinterpret_cast<const char*>(bytes.data()), std::size_t(end - bytes.begin())};
}

std::u16string ReadJChars(RecordBytes bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

bool ReadBool(RecordBytes bytes) {
    return ByteAt(bytes, 0) != 0;
}

DateParts ReadDate(RecordBytes bytes) {
    return {Int16At(bytes, 0), Int16At(bytes, 2), Int16At(bytes, 4)};
}

bool IsShownDate(const DateParts& date) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes kDays. An all-zero date fails here on its year.
    if (date.m_year < 100 || date.m_year > 9999 || date.m_month < 1 || date.m_month > 12)
        return false;
    // The comparison adds 1 for February in a leap year: 29 days in 2000, 28 in 1900.
    const int days = kDays[date.m_month - 1] + (date.m_month == 2 && IsLeapYear(date.m_year));
    return date.m_day >= 1 && date.m_day <= days;
}

}  // namespace sondar
