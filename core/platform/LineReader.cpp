#include "platform/LineReader.h"

#include <algorithm>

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

}  // namespace sondar
