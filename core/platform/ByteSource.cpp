/*
 * Serves reads from memory, or from a wrapped source whose first bytes are kept for replay.
 * ReplaySource hands out the kept bytes before it asks the source again.
 */
#include "platform/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace sondar {

long MemorySource::Read(char* buffer, std::size_t n) {
    const std::size_t k = std::min(n, m_bytes.size() - m_pos);
    std::memcpy(buffer, m_bytes.data() + m_pos, k);
    m_pos += k;
    return static_cast<long>(k);
}

long ReplaySource::Read(char* buffer, std::size_t n) {
    if (m_pos < m_kept.size()) {
        // One read never joins kept and fresh bytes: with 10 kept, 8 of them read and n at 4, it
        // returns 2.
        const std::size_t k = std::min(n, m_kept.size() - m_pos);
        std::memcpy(buffer, m_kept.data() + m_pos, k);
        m_pos += k;
        if (!m_recording && m_pos == m_kept.size()) {
            std::string().swap(m_kept);  // replayed for the last time
            m_pos = 0;
        }
        return static_cast<long>(k);
    }
    const long k = m_source->Read(buffer, n);
    if (m_recording && k > 0) {
        m_kept.append(buffer, static_cast<std::size_t>(k));
        m_pos = m_kept.size();
    }
    return k;
}

bool ReplaySource::Rewind() {
    if (!m_recording) return false;
    m_pos = 0;
    return true;
}

}  // namespace sondar
