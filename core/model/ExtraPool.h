#pragma once
// Shares the extra records of entries: one record per distinct set of fields.

#include <deque>
#include <unordered_set>

#include "base/LogDetail.h"
#include "base/RecentCache.h"

namespace sondar {

class ExtraPool {
public:
    // The shared record equal to `extra`; null for an empty one. The record's
    // texts must be interned in the same model.
    const CLogExtra* Intern(const CLogExtra& extra);
    void Clear();

private:
    struct Hash {
        std::size_t operator()(const CLogExtra* x) const;
    };
    struct Equal {
        bool operator()(const CLogExtra* a, const CLogExtra* b) const { return *a == *b; }
    };
    std::deque<CLogExtra> m_records;  // a deque keeps their addresses
    std::unordered_set<const CLogExtra*, Hash, Equal> m_index;
    RecentCache<const CLogExtra*, 64> m_recent;  // by hash: lines of a few users interleave
};

}  // namespace sondar
