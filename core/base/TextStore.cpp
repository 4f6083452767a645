/*
 * Texts are packed back to back into large blocks, and a pool over the arena stores each distinct
 * text once, so handles stay plain pointers that die with their blocks.
 */
#include "base/TextStore.h"

#include <algorithm>
#include <new>

#include "platform/ModelMemory.h"

namespace sondar {

Text TextArena::Store(std::string_view s) {
    if (s.empty()) return {};
    const auto n = static_cast<std::uint32_t>(s.size());
    const std::size_t need = sizeof n + s.size();
    if (need > m_left) {
        // While texts are short, growing blocks run 4096, 4096, 8192, 16384 bytes and so on, up to
        // m_blockSize; the old block's unused tail is given up.
        const std::size_t usual =
            m_grow ? std::clamp<std::size_t>(m_reserved, 4096, m_blockSize) : m_blockSize;
        const std::size_t size = std::max(usual, need);
        char* block = static_cast<char*>(platform::AllocateModelBlock(size));
        m_blocks.emplace_back(block, Free{size});
        m_next = block;
        m_left = size;
        m_reserved += size;
    }
    char* p = m_next;
    // Texts are packed without padding, so the length may be unaligned and is copied bytewise.
    std::memcpy(p, &n, sizeof n);
    std::memcpy(p + sizeof n, s.data(), s.size());
    m_next += need;
    m_left -= need;
    return Text(p);
}

void TextArena::Free::operator()(char* p) const {
    platform::FreeModelBlock(p, bytes);
}

void TextArena::Adopt(TextArena& other) {
    // Our current block stays the one new texts go to.
    for (auto& b : other.m_blocks) {
        // Inserting before the last block keeps ours at the back; handles from `other` stay valid
        // because blocks change owner without moving.
        m_blocks.insert(m_blocks.end() - (m_blocks.empty() ? 0 : 1), std::move(b));
    }
    m_reserved += other.m_reserved;
    other.m_blocks.clear();
    other.m_next = nullptr;
    other.m_left = 0;
    other.m_reserved = 0;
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
    // The key must view the arena's copy, since the caller's `s` may not outlive the call.
    m_map.emplace(t.view(), t);
    return t;
}

}  // namespace sondar
