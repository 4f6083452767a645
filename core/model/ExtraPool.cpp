/*
 * Keeps a single stored copy of equal extra records, so entries can share a pointer to it. A
 * lookup tries the cache of recent results, then the index, and appends a new record only when
 * both miss.
 */
#include "model/ExtraPool.h"

#include <functional>

namespace sondar {

std::size_t ExtraPool::Hash::operator()(const CLogExtra* x) const {
    std::size_t h = 0;
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2); };
    const std::hash<const void*> ptr;
    mix(ptr(x->m_eventText.id()));
    mix(ptr(x->m_sqlTable.id()));
    mix(ptr(x->m_jasLevel.id()));
    mix(ptr(x->m_jasUser.id()));
    mix(ptr(x->m_jasComponent.id()));
    mix(static_cast<std::size_t>(x->m_hour) * 31 + static_cast<std::size_t>(x->m_minute));
    mix(static_cast<std::size_t>(x->m_second) * 1'000'003 +
        static_cast<std::size_t>(x->m_microsecond));
    mix(static_cast<std::size_t>(x->m_day));
    return h;
}

const CLogExtra* ExtraPool::Intern(const CLogExtra& extra) {
    if (extra.IsEmpty()) return nullptr;
    const std::size_t hash = Hash{}(&extra);
    return m_recent.Get(
        hash, [&](const CLogExtra* r) { return r != nullptr && *r == extra; },
        [&] {
            // The search uses the caller's record, but the index must hold the address of the
            // stored copy, because the caller's record may be gone after the call.
            if (auto it = m_index.find(&extra); it != m_index.end()) return *it;
            m_records.push_back(extra);
            m_index.insert(&m_records.back());
            return static_cast<const CLogExtra*>(&m_records.back());
        });
}

// All three are emptied together: the index and the cache point into the records.
void ExtraPool::Clear() {
    m_index.clear();
    m_records.clear();
    m_recent.Clear();
}

}  // namespace sondar
