// Formats the kernel's MATH_NUMERIC record as text. The record comes from
// another process' memory, so nothing in it is trusted: every field is checked
// and the output never holds more than it can.

#include "MathNumeric.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kSignOffset = 33;
constexpr std::size_t kDecimalOffset = 36;
constexpr std::size_t kMaxDigits = kMathNumericDigits - 1;
constexpr std::size_t kOutputUnits = kMathNumericOutputBytes / sizeof(char16_t);

// The digits of the record, or -1 when they are not all '0'..'9' or have no end.
int DigitCount(const unsigned char* record) {
    for (std::size_t i = 0; i < kMathNumericDigits; ++i) {
        if (record[i] == 0) return static_cast<int>(i);
        if (record[i] < '0' || record[i] > '9') return -1;
    }
    return -1;
}

class Output {
public:
    explicit Output(char16_t* units) : m_units(units) {}
    // Keeps the last unit 0 whatever is asked.
    void Put(char16_t c) {
        if (m_used + 1 < kOutputUnits) m_units[m_used++] = c;
    }

private:
    char16_t* m_units;
    std::size_t m_used = 0;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t FormatMathNumeric(
    char16_t* output, const void* mathNumeric) {
    if (output == nullptr) return 1;
    std::memset(output, 0, kMathNumericOutputBytes);
    if (mathNumeric == nullptr) return 1;
    const auto* record = static_cast<const unsigned char*>(mathNumeric);

    const int digits = DigitCount(record);
    if (digits < 0) return 2;
    const unsigned char sign = record[kSignOffset];
    if (sign != 0 && sign != ' ' && sign != '-') return 3;
    const int decimals =
        static_cast<std::int16_t>(record[kDecimalOffset] | record[kDecimalOffset + 1] << 8);
    if (decimals < 0 || decimals > static_cast<int>(kMaxDigits)) return 4;

    // The integer part without its leading zeros; missing digits count as 0.
    const int integerDigits = digits - decimals;
    int first = 0;
    while (first < integerDigits && record[first] == '0')
        ++first;
    bool zero = true;
    for (int i = 0; i < digits; ++i)
        zero = zero && record[i] == '0';

    Output out(output);
    if (sign == '-' && !zero) out.Put(u'-');
    if (first >= integerDigits) out.Put(u'0');
    for (int i = first; i < integerDigits; ++i)
        out.Put(record[i]);
    if (decimals > 0) {
        out.Put(u'.');
        for (int i = integerDigits; i < digits; ++i) {
            if (i < 0)
                out.Put(u'0');
            else
                out.Put(record[i]);
        }
    }
    return 0;
}
