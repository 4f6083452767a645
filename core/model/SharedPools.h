#pragma once
// The document's interned texts and extra records, shared by the reading
// threads of a load: one lock around them, and a small cache per reader in
// front of it, as a log repeats few names, tables and events.

#include <cstddef>
#include <mutex>
#include <string_view>

#include "base/LogDetail.h"
#include "base/RecentCache.h"
#include "base/TextStore.h"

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

// What one reading thread interned lately; asks the shared pools on a miss.
class PoolCache {
public:
    Text Intern(SharedPools& shared, std::string_view s);
    const CLogExtra* Intern(SharedPools& shared, const CLogExtra& extra);

private:
    RecentCache<Text, 256> m_texts;
    RecentCache<const CLogExtra*, 256> m_extras;
};

}  // namespace sondar
