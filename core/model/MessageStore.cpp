/*
 * Shares the stored copy of a message that repeats while its slot still holds it; a different
 * message on that slot takes it over.
 */
#include "model/MessageStore.h"

#include <functional>

namespace sondar {

std::size_t MessageStore::HashOf(std::string_view message) {
    return std::hash<std::string_view>{}(message);
}

Text MessageStore::Store(std::string_view message, std::size_t hash) {
    if (message.empty()) return {};
    // The mask needs kSlots to be a power of two.
    Slot& slot = m_recent[hash & (kSlots - 1)];
    if (slot.hash != hash || slot.text.view() != message) slot = {hash, m_arena.Store(message)};
    return slot.text;
}

}  // namespace sondar
