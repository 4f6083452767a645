/*
 * Keeps a record count per cache and makes the records on request through the layout's makeRecord.
 * The public calls take the mutex, so a clear cannot fall into the middle of a batch. Clearing
 * sets the counts to 0: afterwards a handle still exists, and reading index 0 gives End, not
 * Unknown.
 */
#include "CacheStore.h"

#include <algorithm>

namespace sondar::jdesim {

CacheStore::CacheStore(std::uint64_t bigRecords) {
    const auto& layouts = Layouts();
    for (std::size_t i = 0; i < kBigCacheLayout; ++i)
        m_caches.push_back({&layouts[i], kSmallCacheRecords[i]});
    // Without this entry the big cache's handle is Unknown, not an empty cache.
    if (bigRecords > 0) m_caches.push_back({&layouts[kBigCacheLayout], bigRecords});
}

std::vector<CacheStore::Info> CacheStore::List() const {
    std::lock_guard lock(m_mutex);
    return m_caches;
}

// Does not lock: the caller must already hold the mutex, which is not recursive.
const CacheStore::Info* CacheStore::Find(std::uint64_t handle) const {
    for (const Info& c : m_caches)
        if (c.layout->handle == handle) return &c;
    return nullptr;
}

bool CacheStore::Exists(std::uint64_t handle) const {
    std::lock_guard lock(m_mutex);
    return Find(handle) != nullptr;
}

CacheStore::Fetch CacheStore::Get(std::uint64_t handle, std::uint64_t index,
                                  std::vector<std::uint8_t>& out) const {
    std::lock_guard lock(m_mutex);
    const Info* c = Find(handle);
    if (c == nullptr) return Fetch::Unknown;
    if (index >= c->records) return Fetch::End;
    out = c->layout->makeRecord(index);
    return Fetch::Record;
}

CacheStore::Fetch CacheStore::GetBatch(std::uint64_t handle, std::uint64_t index, std::uint32_t max,
                                       std::size_t room, std::vector<std::uint8_t>& out,
                                       std::uint32_t& count, std::uint32_t& size) const {
    std::lock_guard lock(m_mutex);
    const std::size_t start = out.size();
    count = 0;
    size = 0;
    const Info* c = Find(handle);
    if (c == nullptr) return Fetch::Unknown;
    if (index >= c->records) return Fetch::End;
    size = static_cast<std::uint32_t>(RecordSize(*c->layout));
    out.reserve(start + std::min<std::size_t>(room, std::size_t(size) * max));
    // Bytes already in `out` do not count against `room`. With 168-byte PriceLine records and a
    // room of 1000, five fit (840) and a sixth would need 1008; from index 22 of 25 only three are
    // left.
    for (std::uint64_t i = index;
         i < c->records && count < max && out.size() - start + size <= room; ++i, ++count) {
        const std::vector<std::uint8_t> record = c->layout->makeRecord(i);
        if (record.size() != size) break;  // a batch holds records of one length only
        out.insert(out.end(), record.begin(), record.end());
    }
    return Fetch::Record;
}

void CacheStore::Clear() {
    std::lock_guard lock(m_mutex);
    for (Info& c : m_caches)
        c.records = 0;
}

}  // namespace sondar::jdesim
