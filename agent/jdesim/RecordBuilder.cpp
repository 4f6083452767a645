/*
 * Builds one record as a flat byte string: each call appends its value at the end of m_bytes with
 * no padding, so the order of calls is the layout of the record. Integers and dates go through Le;
 * text and numerics reserve their full zero-filled width first and then write into it. Calls
 * return the builder for chaining, and Take moves the bytes out at the end.
 */
#include "RecordBuilder.h"

#include <algorithm>
#include <string>

namespace sondar::jdesim {

// Lowest byte first, whatever the host's order: 0x1234 in 2 bytes gives 34 12. `bytes` may be at
// most 8, or the shift exceeds the value's width.
RecordBuilder& RecordBuilder::Le(std::uint64_t v, int bytes) {
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + static_cast<std::size_t>(bytes));
    for (int i = 0; i < bytes; ++i)
        m_bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    return *this;
}

RecordBuilder& RecordBuilder::Chars(std::string_view text, int count) {
    const std::size_t at = m_bytes.size();
    const auto room = static_cast<std::size_t>(count);
    m_bytes.resize(at + room, 0);
    // Chars("ABCD", 3) stores A, B, 0. Without the test for 0, room - 1 would wrap and the copy
    // would run past the buffer.
    const std::size_t n = room == 0 ? 0 : std::min(text.size(), room - 1);
    for (std::size_t i = 0; i < n; ++i)
        m_bytes[at + i] = static_cast<std::uint8_t>(text[i]);
    return *this;
}

RecordBuilder& RecordBuilder::JChars(std::u16string_view text, int count) {
    const std::size_t at = m_bytes.size();
    const auto room = static_cast<std::size_t>(count);
    m_bytes.resize(at + 2 * room, 0);
    const std::size_t n = room == 0 ? 0 : std::min(text.size(), room - 1);
    for (std::size_t i = 0; i < n; ++i) {
        m_bytes[at + 2 * i] = static_cast<std::uint8_t>(text[i]);
        m_bytes[at + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
    return *this;
}

// Digits at 0 (zero-terminated), sign at 33, decimal position at 36, length
// at 38, currency code at 42: the kernel's 50-byte record.
RecordBuilder& RecordBuilder::Math(std::int64_t scaled, int decimals) {
    const bool negative = scaled < 0;
    // Math(-1250, 2), meaning -12.50, stores the digits "1250" without sign or point, '-' at 33, 2
    // at 36 and 4 at 38.
    std::string digits = std::to_string(negative ? -scaled : scaled);
    if (digits.size() > 32) digits.resize(32);
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + 50, 0);
    for (std::size_t i = 0; i < digits.size(); ++i)
        m_bytes[at + i] = static_cast<std::uint8_t>(digits[i]);
    m_bytes[at + 33] = negative ? '-' : 0;
    m_bytes[at + 36] = static_cast<std::uint8_t>(decimals);
    m_bytes[at + 38] = static_cast<std::uint8_t>(digits.size());
    m_bytes[at + 42] = 'U';
    m_bytes[at + 43] = 'S';
    m_bytes[at + 44] = 'D';
    m_bytes[at + 46] = 2;
    return *this;
}

// Six bytes: 2024, 3, 5 gives E8 07 03 00 05 00.
RecordBuilder& RecordBuilder::Date(int year, int month, int day) {
    Short(static_cast<std::int16_t>(year));
    Short(static_cast<std::int16_t>(month));
    return Short(static_cast<std::int16_t>(day));
}

}  // namespace sondar::jdesim
