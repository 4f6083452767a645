#pragma once
// Substring tests for the per-line hot path. Scanning for one rare character of
// the needle with memchr, then comparing, beats a general search on short log lines.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace sondar {

// The position of `needle` in `hay`, or npos. `anchor` indexes the needle's
// character to scan for; pick its rarest.
inline std::size_t FindText(std::string_view hay, std::string_view needle, std::size_t anchor = 0) {
    if (needle.empty()) return 0;
    if (needle.size() > hay.size()) return std::string_view::npos;
    const char* base = hay.data();
    const char* p = base + anchor;
    const char* last = base + (hay.size() - needle.size()) + anchor;  // last anchor position
    const char a = needle[anchor];
    while (p <= last) {
        p = static_cast<const char*>(std::memchr(p, a, static_cast<std::size_t>(last - p) + 1));
        if (p == nullptr) return std::string_view::npos;
        const char* start = p - anchor;
        if (std::memcmp(start, needle.data(), needle.size()) == 0) {
            return static_cast<std::size_t>(start - base);
        }
        ++p;
    }
    return std::string_view::npos;
}

inline bool Contains(std::string_view hay, std::string_view needle, std::size_t anchor = 0) {
    return FindText(hay, needle, anchor) != std::string_view::npos;
}

// The text without the blanks and tabs at either end.
inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace sondar
