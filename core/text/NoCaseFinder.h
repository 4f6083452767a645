#pragma once
// Finds a text in many messages, ignoring case as the code page's upper-casing
// does, without copying or upper-casing the messages: the places where the
// needle's first two characters stand, in either case, are found sixteen at a
// time, and only there is the rest compared through a folding table.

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
    // The bytes whose upper case is one byte of the needle (the same byte
    // twice when only one does).
    struct Folds {
        unsigned char upper = 0;
        unsigned char other = 0;
    };
    Folds FoldsOf(unsigned char upper) const;
    bool MatchesAt(const unsigned char* p) const;  // p: where the first byte matched

    std::string m_needle;  // upper-cased
    std::array<unsigned char, 256> m_fold{};
    Folds m_first;
    Folds m_second;  // a one-byte needle repeats its first
};

}  // namespace sondar
