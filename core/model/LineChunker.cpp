/*
 * Cuts a byte stream into runs of whole lines. Each call reads until a job's worth is carried
 * over, hands out everything up to the last line end, and keeps the rest for the next call.
 */
#include "model/LineChunker.h"

#include <algorithm>

#include "model/LineReader.h"

namespace sondar {

LineChunker::LineChunker(ByteSource& source, std::size_t jobBytes)
    : m_source(source), m_jobBytes(std::max<std::size_t>(jobBytes, 1)) {}

bool LineChunker::Next(std::vector<char>& bytes, std::uint64_t& endOffset) {
    std::size_t cut = 0;
    for (;;) {
        if (m_eof || m_carry.size() >= m_jobBytes) {
            cut = Cut();
            // A cut of 0 before the end means no line end yet and less than one longest line, so
            // reading goes on.
            if (cut > 0 || m_eof) break;
        }
        const std::size_t old = m_carry.size();
        const std::size_t want = std::max<std::size_t>(m_jobBytes, 4096);
        m_carry.resize(old + want);
        const long n = m_source.Read(m_carry.data() + old, want);
        const std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
        m_carry.resize(old + got);
        m_offset += got;
        if (got == 0) m_eof = true;
    }
    if (cut == 0) return false;
    bytes.assign(m_carry.begin(), m_carry.begin() + static_cast<std::ptrdiff_t>(cut));
    m_carry.erase(m_carry.begin(), m_carry.begin() + static_cast<std::ptrdiff_t>(cut));
    // Bytes still carried are not counted: with 100 read and 30 carried, the job ends at 70.
    endOffset = m_offset - m_carry.size();
    return true;
}

std::size_t LineChunker::Cut() const {
    const char* data = m_carry.data();
    for (std::size_t i = m_carry.size(); i > 0; --i) {
        if (data[i - 1] == '\n' || data[i - 1] == '\r') return i;
    }
    // No line end at all: whole 8,192-byte lines only.
    const std::size_t line = LineReader::kMaxLine;
    // 20,000 bytes without a line end give 16,384.
    return m_carry.size() / line * line;
}

}  // namespace sondar
