#pragma once
// Log text stays in its Windows-1252 bytes inside the core: one byte is one
// character, so character positions are byte positions. These helpers convert
// only where text leaves the core (JSON, terminal) or is folded for comparison.

#include <string>
#include <string_view>

namespace sondar {

// Appends the Windows-1252 text as UTF-8.
void AppendUtf8(std::string& out, std::string_view cp1252);
std::string ToUtf8(std::string_view cp1252);
// The Windows-1252 text as UTF-16.
std::u16string ToUtf16(std::string_view cp1252);

// The locale-aware upper case of one Windows-1252 character (é -> É, œ -> Œ, ÿ -> Ÿ).
char UpperChar(char c);
std::string ToUpper(std::string_view cp1252);

// Equality after upper-casing both sides.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace sondar
