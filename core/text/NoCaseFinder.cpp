#include "text/NoCaseFinder.h"

#include <bit>
#include <cstdint>

#include "text/Cp1252.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sondar {

NoCaseFinder::NoCaseFinder(std::string_view text) : m_needle(ToUpper(text)) {
    for (int b = 0; b < 256; ++b)
        m_fold[b] = static_cast<unsigned char>(UpperChar(static_cast<char>(b)));
    if (m_needle.empty()) return;
    m_first = FoldsOf(static_cast<unsigned char>(m_needle[0]));
    m_second = m_needle.size() > 1 ? FoldsOf(static_cast<unsigned char>(m_needle[1])) : m_first;
}

NoCaseFinder::Folds NoCaseFinder::FoldsOf(unsigned char upper) const {
    // Upper-casing is one to one apart from the letters it maps: at most one
    // other byte folds to the same upper case.
    Folds folds{upper, upper};
    for (int b = 0; b < 256; ++b) {
        if (b != upper && m_fold[b] == upper) folds.other = static_cast<unsigned char>(b);
    }
    return folds;
}

bool NoCaseFinder::MatchesAt(const unsigned char* p) const {
    const auto* needle = reinterpret_cast<const unsigned char*>(m_needle.data());
    for (std::size_t j = 1; j < m_needle.size(); ++j) {
        if (m_fold[p[j]] != needle[j]) return false;
    }
    return true;
}

bool NoCaseFinder::In(std::string_view hay) const {
    const std::size_t n = m_needle.size();
    if (n == 0) return true;
    if (hay.size() < n) return false;
    const auto* base = reinterpret_cast<const unsigned char*>(hay.data());
    const std::size_t starts = hay.size() - n + 1;  // positions the needle can begin at
    // The second byte is read one place on; a one-byte needle reads its first again.
    const std::size_t second = n > 1 ? 1 : 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen positions at a time; the loads stay inside the hay.
    const auto is = [](__m128i block, Folds folds) {
        return _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(folds.upper))),
                            _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(folds.other))));
    };
    for (; i + second + 16 <= hay.size() && i < starts; i += 16) {
        const __m128i one = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
        const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i + second));
        auto mask = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(is(one, m_first), is(two, m_second))));
        if (starts - i < 16) mask &= (1u << (starts - i)) - 1;  // no start past the last one
        while (mask != 0) {
            const auto at = static_cast<std::size_t>(std::countr_zero(mask));
            if (MatchesAt(base + i + at)) return true;
            mask &= mask - 1;
        }
    }
#endif
    for (; i < starts; ++i) {
        const unsigned char b = base[i];
        if ((b == m_first.upper || b == m_first.other) && MatchesAt(base + i)) return true;
    }
    return false;
}

}  // namespace sondar
