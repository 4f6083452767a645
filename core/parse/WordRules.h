#pragma once
// The word rules the kernel and JAS classifiers share: cutting a line into
// tokens, trimming, the first word, and the tests on it and on the message.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/LogDetail.h"

namespace sondar {

struct Classification {
    EntryKind kind = EntryKind::Plain;
    std::int32_t returnValue = 0;  // BsfnReturn only
    std::string eventText;         // ErEventBegin only
};

// Plain loops here: the library's find_first_of searches the set once per byte,
// which costs more than the rest of a line's parsing.
inline bool IsOneOf(char c, std::string_view set) {
    for (char s : set) {
        if (c == s) return true;
    }
    return false;
}

// `s` without the characters of `front` before it and of `back` after it.
inline std::string_view Trim(std::string_view s, std::string_view front, std::string_view back) {
    while (!s.empty() && IsOneOf(s.front(), front))
        s.remove_prefix(1);
    while (!s.empty() && IsOneOf(s.back(), back))
        s.remove_suffix(1);
    return s;
}

// Cuts a line into tokens as a strtok-style scanner does: separators before a
// token are skipped, and the one that ends a token is consumed with it. The
// separators are template arguments, so each scan is compiled for its own.
class TokenCursor {
public:
    explicit TokenCursor(std::string_view line) : m_line(line) {}
    // Goes on from `pos`, as if the tokens before it had been taken.
    TokenCursor(std::string_view line, std::size_t pos) : m_line(line), m_pos(pos) {}

    // False when only separators remain.
    template <char... Separators>
    bool Next(std::string_view& token) {
        const auto isSeparator = [](char c) { return ((c == Separators) || ...); };
        const std::size_t size = m_line.size();
        std::size_t start = m_pos;
        while (start < size && isSeparator(m_line[start]))
            ++start;
        if (start == size) return false;
        std::size_t end = start;
        if constexpr (sizeof...(Separators) == 1) {
            // A long padded column (the thread column): let memchr find its end.
            const void* hit = std::memchr(m_line.data() + start, Separators..., size - start);
            if (hit != nullptr)
                end = static_cast<std::size_t>(static_cast<const char*>(hit) - m_line.data());
            else
                end = size;
        } else {
            while (end < size && !isSeparator(m_line[end]))
                ++end;
        }
        token = std::string_view(m_line.data() + start, end - start);
        m_pos = end == size ? end : end + 1;
        return true;
    }
    // What follows the last token and its separator.
    std::string_view Rest() const { return m_line.substr(m_pos); }

private:
    std::string_view m_line;
    std::size_t m_pos = 0;
};

// The text before the first space; empty when the message has none.
inline std::string_view FirstWord(std::string_view message) {
    // First words are short: a look at the first bytes spares most searches.
    constexpr std::size_t kLook = 16;
    const std::size_t look = message.size() < kLook ? message.size() : kLook;
    for (std::size_t i = 0; i < look; ++i) {
        if (message[i] == ' ') return message.substr(0, i);
    }
    const auto space = message.find(' ', look);
    return space == std::string_view::npos ? std::string_view{} : message.substr(0, space);
}

// "SELECT", "UPDATE", "DELETE", "ALTER", "DROP", "CREATE" or "INSERT".
inline bool IsSqlVerb(std::string_view word) {
    using namespace std::string_view_literals;
    if (word.size() < 4 || word.size() > 6) return false;
    for (auto v :
         {"SELECT"sv, "UPDATE"sv, "DELETE"sv, "ALTER"sv, "DROP"sv, "CREATE"sv, "INSERT"sv}) {
        if (word == v) return true;
    }
    return false;
}

// A message about jdeCache: its name, a cache or cursor handle, or a cache found.
bool IsCacheMessage(std::string_view message);

// The digit at index 16 of a "Return ..." message, 0 when there is none.
std::int32_t ReturnValueOf(std::string_view message);

// The first-word rules both formats apply, in this order: "On", "Return", and
// the prefixes "ERROR", "IN->[" and "OUT->[". False when none applies.
bool ClassifyByFirstWord(std::string_view first, std::string_view message, Classification& out);

}  // namespace sondar
