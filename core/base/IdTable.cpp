/*
 * Adds ids to the flat table and grows it, keeping the slot count a power of two and at most half
 * used, so the probe in Put ends at a free slot.
 */
#include "base/IdTable.h"

#include <algorithm>
#include <bit>

namespace sondar {

void IdTable::Add(std::uint32_t id, std::uint32_t position) {
    // The first id makes 32 slots; the seventeenth makes bit_ceil(68), which is 128.
    if ((m_used + 1) * 2 > m_slots.size()) Reserve(std::max<std::size_t>(8, m_used + 1) * 2);
    Put({id, position + 1});
    ++m_used;
}

void IdTable::Reserve(std::size_t count) {
    const std::size_t slots = std::bit_ceil(count * 2);
    if (slots <= m_slots.size()) return;
    std::vector<Slot> old(slots);
    old.swap(m_slots);
    for (const Slot& slot : old)
        if (slot.position != 0) Put(slot);
}

void IdTable::Put(Slot slot) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = Home(slot.id, mask);
    while (m_slots[i].position != 0)
        i = (i + 1) & mask;
    m_slots[i] = slot;
}

}  // namespace sondar
