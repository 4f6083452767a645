#pragma once
// A table from texts to small values, flat: its keys live in an arena and its
// slots in one array, so a table of a hundred thousand keys is built without
// a node each and freed at once, not walked node by node.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/TextStore.h"
#include "text/Hash.h"

namespace sondar {

// `Value` is cheap to copy; values move when the table grows, so callers keep
// copies, never addresses.
template <class Value>
class TextKeyTable {
public:
    // The key's value, or null.
    const Value* Find(std::string_view key) const {
        if (m_slots.empty()) return nullptr;
        const std::size_t hash = HashText(key);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (!slot.used) return nullptr;
            if (slot.hash == hash && slot.key.view() == key) return &slot.value;
        }
    }
    // The key's value, entered as `value` when the key is new.
    Value Emplace(std::string_view key, const Value& value) {
        if (const Value* found = Find(key)) return *found;
        // At most half full, so a probe always ends at a free slot.
        if (2 * (m_size + 1) > m_slots.size()) Grow();
        Put({m_keys.Store(key), HashText(key), value, true});
        ++m_size;
        return value;
    }

private:
    struct Slot {
        Text key;
        std::size_t hash = 0;
        Value value{};
        bool used = false;
    };
    void Put(const Slot& s) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = s.hash & mask;
        while (m_slots[i].used)
            i = (i + 1) & mask;
        m_slots[i] = s;
    }
    void Grow() {
        std::vector<Slot> old(m_slots.empty() ? 64 : 2 * m_slots.size());
        old.swap(m_slots);
        for (const Slot& s : old) {
            if (s.used) Put(s);
        }
    }

    TextArena m_keys;
    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
};

}  // namespace sondar
