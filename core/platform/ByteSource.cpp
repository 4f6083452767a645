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

}  // namespace sondar
