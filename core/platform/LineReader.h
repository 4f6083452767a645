#pragma once
// Splits a byte source into raw log lines: CR or LF ends a line and is not
// stored, a line holds at most 8,192 bytes (the rest of a longer one becomes the
// next line), and an unterminated last line is never returned.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/ByteSource.h"

namespace sondar {

class LineReader {
public:
    static constexpr int kMaxLine = 8192;
    static constexpr std::size_t kDefaultBlock = 1 << 20;

    explicit LineReader(ByteSource& source, std::size_t blockSize = kDefaultBlock);
    // Reads lines straight out of bytes held in memory, without copying them.
    explicit LineReader(std::string_view bytes);

    // -1 at the end of the data (also after the bytes of an unterminated line),
    // otherwise the number of bytes stored in `line` (0 for an empty line).
    // `line` stays valid until the next call.
    int ReadLogLine(std::string_view& line);
    void Rewind();
    // Bytes taken from the source so far.
    std::uint64_t BytesRead() const { return m_bytesRead; }

private:
    bool Fill();  // false at the end of the data
    // The first CR or LF of the next n bytes of the block, or null.
    const char* FindLineEnd(std::size_t n);

    ByteSource* m_source;  // null when reading bytes in memory
    std::size_t m_blockSize;
    std::unique_ptr<char[]> m_ownBlock;
    const char* m_block;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    std::size_t m_cr = 0;    // the next CR in the block from where it was searched, or m_end
    bool m_crKnown = false;  // m_cr was searched in this block
    std::uint64_t m_bytesRead = 0;
    char m_line[kMaxLine + 1] = {};  // a line that crosses a block boundary
};

// Cuts bytes held in memory into the lines a LineReader over them returns,
// appended to `lines`, in one pass over the bytes instead of a search per line.
// On the way it notes where `mark` stands, each occurrence's first byte into
// `marks` in order: `anchor` indexes the mark's rarer pair of bytes, and the
// mark holds no CR, LF or zero byte. True when the bytes hold a zero byte.
// `widest` bounds the step of the scan: the widest the processor has, sixteen
// bytes, or one; every step cuts alike.
enum class CutStep { Widest, Sixteen, One };
bool CutLogLines(std::string_view bytes, std::vector<std::string_view>& lines,
                 std::string_view mark, std::size_t anchor, std::vector<std::size_t>& marks,
                 CutStep widest = CutStep::Widest);

// Walks the lines CutLogLines cut, in order, beside the marks it noted: whether
// a mark starts in each line, so that only such a line is searched for it.
class MarksInLines {
public:
    MarksInLines(std::string_view bytes, const std::vector<std::size_t>& marks)
        : m_bytes(bytes), m_marks(marks) {}
    bool StartsIn(std::string_view line) {
        const auto start = static_cast<std::size_t>(line.data() - m_bytes.data());
        while (m_next < m_marks.size() && m_marks[m_next] < start)
            ++m_next;
        return m_next < m_marks.size() && m_marks[m_next] < start + line.size();
    }

private:
    std::string_view m_bytes;
    const std::vector<std::size_t>& m_marks;
    std::size_t m_next = 0;
};

// The text of a raw line: a zero byte ends it.
inline std::string_view LineText(std::string_view raw) {
    const void* nul = raw.empty() ? nullptr : std::memchr(raw.data(), 0, raw.size());
    if (nul == nullptr) return raw;
    return raw.substr(0, static_cast<const char*>(nul) - raw.data());
}

}  // namespace sondar
