#pragma once
// Appends member values in the byte forms of the cache structure types.

#include <cstdint>
#include <string_view>
#include <vector>

namespace sondar::jdesim {

class RecordBuilder {
public:
    // Room for the largest record at once: batches build a few hundred of them.
    RecordBuilder() { m_bytes.reserve(512); }
    RecordBuilder& Int(std::int32_t v) { return Le(static_cast<std::uint32_t>(v), 4); }
    RecordBuilder& Long(std::int32_t v) { return Int(v); }
    RecordBuilder& Short(std::int16_t v) { return Le(static_cast<std::uint16_t>(v), 2); }
    RecordBuilder& Void(std::uint64_t v) { return Le(v, 8); }
    RecordBuilder& Bool(bool v) { return Le(v ? 1 : 0, 4); }
    RecordBuilder& Char(char c) { return Le(static_cast<std::uint8_t>(c), 1); }
    // char[count]: the text cut to count - 1 bytes, zero-filled.
    RecordBuilder& Chars(std::string_view text, int count);
    // JCHAR[count]: UTF-16LE, cut to count - 1 units, zero-filled.
    RecordBuilder& JChars(std::u16string_view text, int count);
    // MATH_NUMERIC of scaled / 10^decimals.
    RecordBuilder& Math(std::int64_t scaled, int decimals);
    RecordBuilder& Date(int year, int month, int day);
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    RecordBuilder& Le(std::uint64_t v, int bytes);

    std::vector<std::uint8_t> m_bytes;
};

}  // namespace sondar::jdesim
