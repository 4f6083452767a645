#pragma once
// A few recently found values in front of a slower lookup (a map, a search):
// lines of a log repeat the same few processes, threads, names and records, so
// most lookups end at a slot picked by the key's hash.

#include <array>
#include <cstddef>

namespace sondar {

// `Value` is cheap to copy; a slot starts as its default value, which `matches`
// must refuse.
template <class Value, std::size_t N>
class RecentCache {
public:
    // The value in the key's slot when `matches` accepts it; otherwise
    // `lookup()`'s value, which then takes the slot.
    template <class Match, class Lookup>
    Value Get(std::size_t hash, Match&& matches, Lookup&& lookup) {
        Value& slot = m_slots[hash % N];
        if (matches(slot)) return slot;
        slot = lookup();
        return slot;
    }
    // Gives the key's slot this value, whatever it held.
    void Put(std::size_t hash, const Value& value) { m_slots[hash % N] = value; }
    void Clear() { m_slots.fill(Value{}); }
    // The key's slot as it stands, matching or not.
    const Value& Peek(std::size_t hash) const { return m_slots[hash % N]; }
    // Asks for the key's slot ahead of Get, while other work is done.
    void Prefetch(std::size_t hash) const { __builtin_prefetch(&m_slots[hash % N]); }

private:
    std::array<Value, N> m_slots{};
};

}  // namespace sondar
