/*
 * Interns texts and extra records in the model's pools under one lock, with a cache per reader
 * that takes this lock on a miss.
 */
#include "model/SharedPools.h"

#include <functional>

#include "model/ExtraPool.h"
#include "model/LogModel.h"

namespace sondar {

Text SharedPools::Intern(std::string_view s) {
    std::lock_guard lock(m_mutex);
    return m_model.Pool().Intern(s);
}

const CLogExtra* SharedPools::Intern(const CLogExtra& extra) {
    std::lock_guard lock(m_mutex);
    return m_model.Extras().Intern(extra);
}

void SharedPools::Keep(TextArena& texts) {
    std::lock_guard lock(m_mutex);
    m_model.Texts().Adopt(texts);
}

Text PoolCache::Intern(SharedPools& shared, std::string_view s) {
    if (s.empty()) return {};
    Text& slot = m_texts[std::hash<std::string_view>{}(s) % kSlots];
    // Different strings can fall in one slot, so the text itself is compared; a miss overwrites
    // the slot.
    if (slot.view() != s) slot = shared.Intern(s);
    return slot;
}

const CLogExtra* PoolCache::Intern(SharedPools& shared, const CLogExtra& extra) {
    // Null stands for an empty record, which leaves a null slot free to mean unused.
    if (extra.IsEmpty()) return nullptr;
    const CLogExtra*& slot = m_extras[ExtraPool::Hash{}(&extra) % kSlots];
    if (slot == nullptr || !(*slot == extra)) slot = shared.Intern(extra);
    return slot;
}

}  // namespace sondar
