#pragma once
// Finds a text in many messages, ignoring case as the code page's upper-casing
// does, without copying or upper-casing the messages: each byte is folded
// through a table, and only where the needle's first character stands.

#include <array>
#include <string>
#include <string_view>

namespace sondar {

class NoCaseFinder {
public:
    // `text` is Windows-1252; it is upper-cased once here.
    explicit NoCaseFinder(std::string_view text);

    // True when the upper-cased `hay` contains the upper-cased text. An empty
    // text is in every hay.
    bool In(std::string_view hay) const;

    std::size_t size() const { return m_needle.size(); }

private:
    bool MatchesAt(const unsigned char* p) const;  // p: where the first byte matched

    std::string m_needle;  // upper-cased
    std::array<unsigned char, 256> m_fold{};
    // The bytes whose upper case is the needle's first byte (the same byte
    // twice when only one does).
    unsigned char m_first = 0;
    unsigned char m_firstOther = 0;
};

}  // namespace sondar
