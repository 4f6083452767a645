#pragma once
// Text owned by a log model. Entries hold 8-byte `Text` handles instead of
// strings, so millions of entries stay small and never allocate one by one.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/RecentCache.h"

namespace sondar {

// A handle to immutable text stored as a 4-byte length followed by the bytes.
// A default handle is the empty text. Valid while its store lives and is not cleared.
class Text {
public:
    Text() = default;

    std::string_view view() const {
        if (m_p == nullptr) return {};
        std::uint32_t n;
        std::memcpy(&n, m_p, sizeof n);
        return {m_p + sizeof n, n};
    }
    operator std::string_view() const { return view(); }
    bool empty() const { return view().empty(); }
    std::size_t size() const { return view().size(); }
    // Where the text is stored: two interned texts are equal exactly when this is.
    const void* id() const { return m_p; }

private:
    friend class TextArena;
    explicit Text(const char* p) : m_p(p) {}
    const char* m_p = nullptr;
};

// Bump allocator for texts; addresses stay valid until Clear().
class TextArena {
public:
    // Blocks that grow with what is stored, from 4 KiB up to 1 MiB.
    TextArena() = default;
    // Blocks of `blockSize` bytes (a longer text gets a block of its own); a
    // reader that knows what it will store asks for exactly that.
    explicit TextArena(std::size_t blockSize) : m_blockSize(blockSize), m_grow(false) {}

    Text Store(std::string_view s);
    // Takes over every block of `other`, which is left empty.
    void Adopt(TextArena& other);
    void Clear();

private:
    struct Free {
        std::size_t bytes = 0;
        void operator()(char* p) const;
    };
    std::size_t m_blockSize = 1 << 20;
    bool m_grow = true;
    std::vector<std::unique_ptr<char, Free>> m_blocks;
    char* m_next = nullptr;
    std::size_t m_left = 0;
    std::size_t m_reserved = 0;
};

// Interns short repeated texts (months, thread names, users, tables) in an arena.
class TextPool {
public:
    explicit TextPool(TextArena& arena) : m_arena(arena) {}
    Text Intern(std::string_view s) {
        if (s.empty()) return {};
        // Most lines repeat a recent name: the cache skips the hash.
        return m_recent.Get(
            s.size() * 31 + static_cast<unsigned char>(s.back()),
            [s](const Text& t) { return t.view() == s; }, [&] { return Lookup(s); });
    }
    void Clear() {
        m_map.clear();
        m_recent.Clear();
    }

private:
    Text Lookup(std::string_view s);
    TextArena& m_arena;
    std::unordered_map<std::string_view, Text> m_map;
    RecentCache<Text, 64> m_recent;
};

}  // namespace sondar
