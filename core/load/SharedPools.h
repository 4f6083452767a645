#pragma once
// The document's interned texts and extra records, shared by the reading
// threads of a load: one lock around them, and a small cache per reader in
// front of it, as a log repeats few names, tables and events.

#include <cstddef>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/LogDetail.h"
#include "base/RecentCache.h"
#include "base/TextStore.h"
#include "model/ExtraPool.h"

namespace sondar {

class CLogModel;

class SharedPools {
public:
    explicit SharedPools(CLogModel& model) : m_model(model) {}
    Text Intern(std::string_view s);
    const CLogExtra* Intern(const CLogExtra& extra);
    // Hands texts stored elsewhere over to the model.
    void Keep(TextArena& texts);
    // Held by a thread that uses the document's text store itself during the load.
    std::mutex& Mutex() { return m_mutex; }

private:
    CLogModel& m_model;
    std::mutex m_mutex;
};

// What one reading thread interned: the recent ones by hash, then all it
// has seen, and only then the shared pools, under their lock.
class PoolCache {
public:
    Text Intern(SharedPools& shared, std::string_view s);
    const CLogExtra* Intern(SharedPools& shared, const CLogExtra& extra);

private:
    struct SameExtra {
        bool operator()(const CLogExtra* a, const CLogExtra* b) const { return *a == *b; }
    };
    RecentCache<Text, 256> m_texts;
    RecentCache<const CLogExtra*, 256> m_extras;
    std::unordered_map<std::string_view, Text> m_seenTexts;  // keys view the model's texts
    std::unordered_set<const CLogExtra*, ExtraPool::Hash, SameExtra> m_seenExtras;
};

}  // namespace sondar
