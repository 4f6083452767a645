#pragma once
// The messages one reading thread stores. A log repeats many messages word
// for word ("Exiting DBPerformRequest with Success"), so each is stored once
// while it keeps coming back: a small table of recent messages by hash.

#include <cstddef>
#include <string_view>
#include "base/RecentCache.h"
#include "base/TextStore.h"

namespace sondar {

class MessageStore {
public:
    // The message as a stored text, shared with an equal message stored lately.
    Text Store(std::string_view message) { return Store(message, HashOf(message)); }
    // The same in two steps: the slot of the hash is fetched while other work is done.
    static std::size_t HashOf(std::string_view message);
    void Prefetch(std::size_t hash) const { m_recent.Prefetch(hash); }
    // Then the text the hash's slot holds, once the slot is at hand.
    void PrefetchText(std::size_t hash) const;
    Text Store(std::string_view message, std::size_t hash);
    // Where the texts live; the model takes it over when the load ends.
    TextArena& Arena() { return m_arena; }

private:
    static constexpr std::size_t kSlots = 1 << 14;
    // The hash is kept beside the text, so a slot held by another message is
    // told apart without reading that message's bytes.
    struct Slot {
        std::size_t hash = 0;
        Text text;
    };
    // Blocks of a fixed, modest size: each reading thread's last one is only
    // partly filled when the load ends.
    TextArena m_arena{256 << 10};
    RecentCache<Slot, kSlots> m_recent;
};

}  // namespace sondar
