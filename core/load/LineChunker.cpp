#include "load/LineChunker.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/LineReader.h"

namespace sondar {

LineChunker::LineChunker(ByteSource& source, std::size_t jobBytes)
    : m_source(source), m_jobBytes(std::max<std::size_t>(jobBytes, 1)) {}

bool LineChunker::Next(JobBytes& bytes, std::uint64_t& endOffset) {
    bytes.clear();
    if (m_mapping != Mapping::Off) {
        if (NextMapped(bytes, endOffset)) return true;
        if (m_mapping != Mapping::Off) return false;
    }
    // The job's buffer starts with the piece of a line the last job left over
    // and is filled straight from the source: each byte is copied once.
    ByteBuffer& own = bytes.own;
    own.clear();
    own.insert(own.end(), m_carry.begin(), m_carry.end());
    m_carry.clear();
    std::size_t cut = 0;
    for (;;) {
        if (m_eof || own.size() >= m_jobBytes) {
            cut = Cut({own.data(), own.size()});
            if (cut > 0 || m_eof) break;
        }
        const std::size_t old = own.size();
        const std::size_t want = std::max<std::size_t>(m_jobBytes, 4096);
        // Exactly what is asked for: a job's buffer lives as long as the load.
        if (own.capacity() < old + want) own.reserve(old + want);
        own.resize(old + want);
        const long n = m_source.Read(own.data() + old, want);
        const std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
        own.resize(old + got);
        m_offset += got;
        if (got == 0) m_eof = true;
    }
    m_carry.assign(own.begin() + static_cast<std::ptrdiff_t>(cut), own.end());
    own.resize(cut);
    bytes.view = {own.data(), own.size()};
    endOffset = m_offset - m_carry.size();
    return cut > 0;
}

// The jobs reading would make, with their bytes mapped where they lie: the
// span runs from the end of the last job to where reading would have got.
bool LineChunker::NextMapped(JobBytes& bytes, std::uint64_t& endOffset) {
    const std::uint64_t size = m_source.Size();
    const std::size_t want = std::max<std::size_t>(m_jobBytes, 4096);
    std::size_t cut = 0;
    for (;;) {
        if (m_eof || m_offset - m_start >= m_jobBytes) {
            if (m_offset == m_start) break;  // nothing left
            if (bytes.mapped == nullptr || bytes.mapped->Bytes().size() != m_offset - m_start) {
                bytes.mapped = m_source.Map(m_start, m_offset);
                if (bytes.mapped == nullptr) {
                    ReadFromStart();
                    return false;
                }
                m_mapping = Mapping::On;
            }
            cut = Cut(bytes.mapped->Bytes());
            if (cut > 0 || m_eof) break;
        }
        const std::uint64_t got = std::min<std::uint64_t>(want, size - m_offset);
        m_offset += got;
        if (got == 0) {
            m_eof = true;
            if (m_mapping == Mapping::Unknown && m_offset == m_start) {
                ReadFromStart();  // nothing to map: reading ends it
                return false;
            }
            m_source.MappedToEnd();
        }
    }
    if (cut == 0) {
        bytes.clear();
        return false;
    }
    bytes.view = bytes.mapped->Bytes().substr(0, cut);
    m_start += cut;
    endOffset = m_start;
    return true;
}

// The source cannot map the job at `m_start`: the rest is read, from there.
void LineChunker::ReadFromStart() {
    const bool mapped = m_mapping == Mapping::On;
    m_mapping = Mapping::Off;
    m_eof = false;
    m_offset = 0;
    if (!mapped) return;  // nothing was taken from the source yet
    std::uint64_t skip = m_start;
    ByteBuffer scratch(std::max<std::size_t>(m_jobBytes, 4096));
    if (!m_source.Rewind()) throw std::runtime_error("the log cannot be read again");
    while (skip > 0) {
        const long n = m_source.Read(scratch.data(), std::min<std::uint64_t>(skip, scratch.size()));
        if (n <= 0) {
            m_eof = true;
            break;
        }
        skip -= static_cast<std::uint64_t>(n);
        m_offset += static_cast<std::uint64_t>(n);
    }
}

std::size_t LineChunker::Cut(std::string_view bytes) {
    const char* data = bytes.data();
    for (std::size_t i = bytes.size(); i > 0; --i) {
        if (data[i - 1] == '\n' || data[i - 1] == '\r') return i;
    }
    // No line end at all: whole 8,192-byte lines only.
    const std::size_t line = LineReader::kMaxLine;
    return bytes.size() / line * line;
}

}  // namespace sondar
