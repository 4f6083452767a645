#pragma once
// The caches the simulator holds. Records are made from their index when
// asked for, so a cache of 100,000 records costs no memory; clearing a cache
// drops its records for good, the cache and its handle stay.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "CacheLayouts.h"

namespace sondar::jdesim {

class CacheStore {
public:
    // The three small caches, and the big one when bigRecords > 0.
    explicit CacheStore(std::uint64_t bigRecords);

    struct Info {
        const CacheLayout* layout;
        std::uint64_t records;
    };
    std::vector<Info> List() const;

    bool Exists(std::uint64_t handle) const;
    enum class Fetch { Record, End, Unknown };
    // Record `index` of the cache with `handle` into `out`.
    Fetch Get(std::uint64_t handle, std::uint64_t index, std::vector<std::uint8_t>& out) const;
    // Records from `index` on, back to back, appended to `out`: as many whole
    // ones as fit in `room` bytes, at most `max`. Record with `count` 0 when
    // the first one alone does not fit; `size` is the records' length.
    Fetch GetBatch(std::uint64_t handle, std::uint64_t index, std::uint32_t max, std::size_t room,
                   std::vector<std::uint8_t>& out, std::uint32_t& count, std::uint32_t& size) const;
    void Clear();

private:
    const Info* Find(std::uint64_t handle) const;

    mutable std::mutex m_mutex;
    std::vector<Info> m_caches;
};

}  // namespace sondar::jdesim
