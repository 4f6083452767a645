#include "load/LineChunker.h"

#include <algorithm>
#include <cstring>

#include "platform/LineReader.h"

namespace sondar {

LineChunker::LineChunker(ByteSource& source, std::size_t jobBytes)
    : m_source(source), m_jobBytes(std::max<std::size_t>(jobBytes, 1)) {}

bool LineChunker::Next(ByteBuffer& bytes, std::uint64_t& endOffset) {
    // The job's buffer starts with the piece of a line the last job left over
    // and is filled straight from the source: each byte is copied once.
    bytes.clear();
    bytes.insert(bytes.end(), m_carry.begin(), m_carry.end());
    m_carry.clear();
    std::size_t cut = 0;
    for (;;) {
        if (m_eof || bytes.size() >= m_jobBytes) {
            cut = Cut(bytes);
            if (cut > 0 || m_eof) break;
        }
        const std::size_t old = bytes.size();
        const std::size_t want = std::max<std::size_t>(m_jobBytes, 4096);
        // Exactly what is asked for: a job's buffer lives as long as the load.
        if (bytes.capacity() < old + want) bytes.reserve(old + want);
        bytes.resize(old + want);
        const long n = m_source.Read(bytes.data() + old, want);
        const std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
        bytes.resize(old + got);
        m_offset += got;
        if (got == 0) m_eof = true;
    }
    m_carry.assign(bytes.begin() + static_cast<std::ptrdiff_t>(cut), bytes.end());
    bytes.resize(cut);
    endOffset = m_offset - m_carry.size();
    return cut > 0;
}

std::size_t LineChunker::Cut(const ByteBuffer& bytes) {
    const char* data = bytes.data();
    for (std::size_t i = bytes.size(); i > 0; --i) {
        if (data[i - 1] == '\n' || data[i - 1] == '\r') return i;
    }
    // No line end at all: whole 8,192-byte lines only.
    const std::size_t line = LineReader::kMaxLine;
    return bytes.size() / line * line;
}

}  // namespace sondar
