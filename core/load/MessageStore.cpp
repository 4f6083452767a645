/*
 * Equal messages share one arena text while their slot still holds it; a slot miss stores the
 * bytes again.
 */
#include "load/MessageStore.h"

#include "text/Hash.h"

namespace sondar {

std::size_t MessageStore::HashOf(std::string_view message) {
    return HashText(message);
}

void MessageStore::PrefetchText(std::size_t hash) const {
    const Slot& slot = m_recent.Peek(hash);
    // An unused slot also has hash 0, so a matching hash alone does not prove there is text to
    // fetch.
    if (slot.hash == hash && slot.text.id() != nullptr) __builtin_prefetch(slot.text.id());
}

Text MessageStore::Store(std::string_view message, std::size_t hash) {
    if (message.empty()) return {};
    return m_recent
        .Get(
            hash, [&](const Slot& s) { return s.hash == hash && s.text.view() == message; },
            [&] {
                return Slot{hash, m_arena.Store(message)};
            })
        .text;
}

}  // namespace sondar
