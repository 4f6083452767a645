#pragma once
// The MATH_NUMERIC record as the JDE kernel stores it in caches: 50 bytes,
// little-endian, no padding beyond what is listed here.
//
//   offset size  field
//    0     33    digits: ASCII '0'..'9', most significant first, zero-terminated,
//                without sign or decimal point (up to 32 digits)
//   33      1    sign: '-' for a negative value, otherwise 0 or ' '
//   34      1    edit code (ignored by the formatter)
//   35      1    unused, 0
//   36      2    decimal position: how many of the digits stand after the point
//   38      2    length: number of digits in use (the formatter trusts the zero)
//   40      2    flags (unused)
//   42      4    currency code, ASCII, zero-terminated (unused by the formatter)
//   46      2    currency decimals (unused)
//   48      2    precision (unused)
//
// FormatMathNumeric zero-fills the 128-byte buffer, then writes the value as
// UTF-16 text: '-' for a negative value other than zero, the integer digits
// without leading zeros (at least "0"), then '.' and exactly "decimal position"
// decimal digits when it is above 0 (zeros in front when the digits are
// fewer: "5" with position 3 is "0.005"). It never writes more than 64 UTF-16
// units, the last of which stays 0.
//
// A record holds no valid number, and the text stays empty, when a digit byte
// is not '0'..'9', the 33 digit bytes hold no zero, the sign is other than
// '-', ' ' or 0, or the decimal position is below 0 or above 32.

#include <cstdint>

constexpr int kMathNumericSize = 50;
constexpr int kMathNumericDigits = 33;
constexpr int kMathNumericOutputBytes = 128;

extern "C" {
// 0 on success; non-zero when the record holds no valid number (the output
// then holds an empty text).
std::int32_t FormatMathNumeric(char16_t* output, const void* mathNumeric);

using FormatMathNumericFn = decltype(&FormatMathNumeric);
}
