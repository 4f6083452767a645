#pragma once
// UTF-8 where text leaves the core: one code point, or UTF-16 from a peer.

#include <cstddef>
#include <string>

namespace sondar {

// Appends the code point (up to U+10FFFF) as UTF-8.
void AppendCodePoint(std::string& out, char32_t c);

// Null-terminated UTF-16 (at most `units` read) as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const char16_t* text, std::size_t units);

}  // namespace sondar
