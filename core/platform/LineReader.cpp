#include "platform/LineReader.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define SONDAR_CUT_WIDE 1  // AVX2, where the processor has it
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sondar {

LineReader::LineReader(ByteSource& source, std::size_t blockSize)
    : m_source(&source),
      m_blockSize(std::max<std::size_t>(blockSize, 1)),
      m_ownBlock(std::make_unique_for_overwrite<char[]>(m_blockSize)),
      m_block(m_ownBlock.get()) {}

LineReader::LineReader(std::string_view bytes)
    : m_source(nullptr), m_blockSize(bytes.size()), m_block(bytes.data()), m_end(bytes.size()) {
    m_eof = true;  // the one block is all there is
    m_bytesRead = bytes.size();
}

bool LineReader::Fill() {
    if (m_eof) return false;
    const long n = m_source->Read(m_ownBlock.get(), m_blockSize);
    if (n <= 0) {
        m_eof = true;  // a read error ends the data like the end of the file
        return false;
    }
    m_pos = 0;
    m_end = static_cast<std::size_t>(n);
    m_crKnown = false;
    m_bytesRead += static_cast<std::uint64_t>(n);
    return true;
}

void LineReader::Rewind() {
    m_pos = 0;
    m_crKnown = false;
    if (m_source == nullptr) return;
    m_source->Rewind();
    m_end = 0;
    m_eof = false;
    m_bytesRead = 0;
}

const char* LineReader::FindLineEnd(std::size_t n) {
    const char* p = m_block + m_pos;
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', n));
    const std::size_t upTo = lf != nullptr ? static_cast<std::size_t>(lf - p) : n;
    // Most logs have no CR, or one per line: look for the next one only when
    // the last one found is behind us, not once per line.
    if (!m_crKnown || m_cr < m_pos) {
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', m_end - m_pos));
        m_cr = cr != nullptr ? static_cast<std::size_t>(cr - m_block) : m_end;
        m_crKnown = true;
    }
    return m_cr < m_pos + upTo ? m_block + m_cr : lf;
}

int LineReader::ReadLogLine(std::string_view& line) {
    std::size_t stored = 0;
    bool crossing = false;  // the line began in an earlier block and is copied
    for (;;) {
        if (m_pos == m_end && !Fill()) return -1;
        const char* p = m_block + m_pos;
        const std::size_t room = kMaxLine - stored;
        const std::size_t scan = std::min(m_end - m_pos, room);
        const char* eol = FindLineEnd(scan);
        const std::size_t take = eol != nullptr ? static_cast<std::size_t>(eol - p) : scan;
        const bool complete = eol != nullptr || scan == room;
        if (complete && !crossing) {
            line = {p, take};
            m_pos += take + (eol != nullptr ? 1 : 0);
            return static_cast<int>(take);
        }
        std::memcpy(m_line + stored, p, take);
        stored += take;
        m_pos += take + (eol != nullptr ? 1 : 0);
        if (complete) {
            line = {m_line, stored};
            return static_cast<int>(stored);
        }
        crossing = true;
    }
}

namespace {

// The bytes CutLogLines stops at: line ends, zero bytes and the mark's anchor.
class LineCut {
public:
    LineCut(std::string_view bytes, std::vector<std::string_view>& lines, std::string_view mark,
            std::size_t anchor, std::vector<std::size_t>& marks)
        : m_bytes(bytes), m_lines(lines), m_mark(mark), m_anchor(anchor), m_marks(marks) {}

    bool Stops(char c) const {
        return c == '\n' || c == '\r' || c == '\0' || c == m_mark[m_anchor];
    }
    [[gnu::always_inline]] void At(std::size_t at) {
        const char c = m_bytes[at];
        if (c == '\n' || c == '\r') {
            EndLine(at);
            m_start = at + 1;
        } else if (c == '\0') {
            m_anyZero = true;
        } else if (at >= m_anchor && m_bytes.substr(at - m_anchor).starts_with(m_mark)) {
            m_marks.push_back(at - m_anchor);
        }
    }
    // The whole pieces of an unterminated last line; the rest of it is dropped.
    bool Finish() {
        while (m_bytes.size() - m_start >= LineReader::kMaxLine) {
            m_lines.push_back(m_bytes.substr(m_start, LineReader::kMaxLine));
            m_start += LineReader::kMaxLine;
        }
        return m_anyZero;
    }

private:
    // The line from m_start to `end`, cut into pieces of at most kMaxLine
    // bytes as ReadLogLine cuts it.
    void EndLine(std::size_t end) {
        while (end - m_start >= LineReader::kMaxLine) {
            m_lines.push_back(m_bytes.substr(m_start, LineReader::kMaxLine));
            m_start += LineReader::kMaxLine;
        }
        m_lines.push_back(m_bytes.substr(m_start, end - m_start));
    }

    std::string_view m_bytes;
    std::vector<std::string_view>& m_lines;
    std::string_view m_mark;
    std::size_t m_anchor;
    std::vector<std::size_t>& m_marks;
    std::size_t m_start = 0;
    bool m_anyZero = false;
};

#if defined(SONDAR_CUT_WIDE)
// Thirty-two bytes at a time, as the loop below takes sixteen. The position
// up to which the bytes were looked at.
__attribute__((target("avx2"))) std::size_t CutWide(std::string_view bytes, char first, char second,
                                                    LineCut& cut) {
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi8(first);
    const __m256i two = _mm256_set1_epi8(second);
    std::size_t i = 0;
    for (; i + 33 <= n; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 1));
        const __m256i ends = _mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, cr));
        const __m256i pair =
            _mm256_and_si256(_mm256_cmpeq_epi8(v, one), _mm256_cmpeq_epi8(next, two));
        auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_or_si256(_mm256_or_si256(ends, pair), _mm256_cmpeq_epi8(v, zero))));
        while (bits != 0) {
            cut.At(i + static_cast<std::size_t>(__builtin_ctz(bits)));
            bits &= bits - 1;
        }
    }
    return i;
}
#endif

}  // namespace

bool CutLogLines(std::string_view bytes, std::vector<std::string_view>& lines,
                 std::string_view mark, std::size_t anchor, std::vector<std::size_t>& marks,
                 CutStep widest) {
    LineCut cut(bytes, lines, mark, anchor, marks);
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
#if defined(SONDAR_CUT_WIDE)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && widest == CutStep::Widest) i = CutWide(bytes, mark[anchor], mark[anchor + 1], cut);
#endif
#if defined(__SSE2__)
    // Sixteen bytes at a time: a line end, a zero byte, or the mark's anchor
    // pair (the second byte read one further on) stops the scan.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = _mm_set1_epi8(mark[anchor]);
    const __m128i second = _mm_set1_epi8(mark[anchor + 1]);
    for (; widest != CutStep::One && i + 17 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
        const __m128i pair = _mm_and_si128(_mm_cmpeq_epi8(v, first), _mm_cmpeq_epi8(next, second));
        auto bits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(ends, pair), _mm_cmpeq_epi8(v, zero))));
        while (bits != 0) {
            cut.At(i + static_cast<std::size_t>(__builtin_ctz(bits)));
            bits &= bits - 1;
        }
    }
#endif
    for (; i < n; ++i) {
        if (cut.Stops(p[i])) cut.At(i);
    }
    return cut.Finish();
}

}  // namespace sondar
