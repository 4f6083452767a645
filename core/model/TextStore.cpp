/*
 * Packs texts into blocks, each as a length followed by its bytes, so one pointer is enough to
 * make a Text; TextPool adds a map that returns the stored copy for a repeat.
 */
#include "model/TextStore.h"

#include <algorithm>

namespace sondar {

Text TextArena::Store(std::string_view s) {
    if (s.empty()) return {};
    const auto n = static_cast<std::uint32_t>(s.size());
    const std::size_t need = sizeof n + s.size();
    if (need > m_left) {
        // What is left of the old block is given up; a text too large for kBlockSize gets a block
        // of exactly its need.
        const std::size_t size = std::max(kBlockSize, need);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_next = m_blocks.back().get();
        m_left = size;
        m_reserved += size;
    }
    char* p = m_next;
    std::memcpy(p, &n, sizeof n);
    std::memcpy(p + sizeof n, s.data(), s.size());
    m_next += need;
    m_left -= need;
    return Text(p);
}

void TextArena::Clear() {
    m_blocks.clear();
    m_next = nullptr;
    m_left = 0;
    m_reserved = 0;
}

Text TextPool::Lookup(std::string_view s) {
    if (auto it = m_map.find(s); it != m_map.end()) return it->second;
    Text t = m_arena.Store(s);
    m_map.emplace(t.view(), t);
    return t;
}

}  // namespace sondar
