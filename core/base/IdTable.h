#pragma once
// Positions in a list by 32-bit id (a process id, a thread id) in a flat
// table with open addressing: 8 bytes a slot and no allocation per id, where
// a hash map spends a node of 32 bytes and a bucket on each. A log may have a
// million processes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sondar {

class IdTable {
public:
    static constexpr std::uint32_t kNone = ~0u;

    // Where the search for an id starts: ids are often multiples of a small
    // number, so they are spread before the mask takes the low bits.
    static std::size_t Home(std::uint32_t id, std::size_t mask) {
        return (id * 0x9E3779B1u >> 7) & mask;
    }

    // The position of an id; kNone when it was never added.
    std::uint32_t Find(std::uint32_t id) const {
        if (m_slots.empty()) return kNone;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = Home(id, mask);; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (slot.position == 0) return kNone;
            if (slot.id == id) return slot.position - 1;
        }
    }
    // Adds an id the table does not hold yet.
    void Add(std::uint32_t id, std::uint32_t position);
    // Room for `count` ids in all, so adding them never grows the table.
    void Reserve(std::size_t count);
    std::size_t size() const { return m_used; }
    // Empties the table and lets go of its memory.
    void Clear() {
        std::vector<Slot>().swap(m_slots);
        m_used = 0;
    }

private:
    struct Slot {
        std::uint32_t id = 0;
        std::uint32_t position = 0;  // + 1; 0 is a free slot
    };
    void Put(Slot slot);
    std::vector<Slot> m_slots;  // a power of two, at most half of them used
    std::size_t m_used = 0;
};

}  // namespace sondar
