#include "load/SharedPools.h"

#include "model/LogModel.h"
#include "text/Hash.h"

namespace sondar {
namespace {

// Tells the core this thread waits in a loop.
void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// The pools are held for a lookup and now and then a store: a reader that
// finds them taken tries again a while before it sleeps, as putting it to
// sleep and waking it costs more than the wait. A log that names many
// distinct tables sends every reader here often.
void LockSoon(std::mutex& mutex) {
    for (int i = 0; i < 200; ++i) {
        if (mutex.try_lock()) return;
        CpuRelax();
    }
    mutex.lock();
}

}  // namespace

Text SharedPools::Intern(std::string_view s) {
    LockSoon(m_mutex);
    std::lock_guard lock(m_mutex, std::adopt_lock);
    return m_model.Pool().Intern(s);
}

const CLogExtra* SharedPools::Intern(const CLogExtra& extra) {
    LockSoon(m_mutex);
    std::lock_guard lock(m_mutex, std::adopt_lock);
    return m_model.Extras().Intern(extra);
}

void SharedPools::Keep(TextArena& texts) {
    std::lock_guard lock(m_mutex);
    m_model.Texts().Adopt(texts);
}

Text PoolCache::Intern(SharedPools& shared, std::string_view s) {
    if (s.empty()) return {};
    return m_texts.Get(
        HashText(s), [&](const Text& t) { return t.view() == s; },
        [&] {
            if (auto it = m_seenTexts.find(s); it != m_seenTexts.end()) return it->second;
            const Text t = shared.Intern(s);
            m_seenTexts.emplace(t.view(), t);
            return t;
        });
}

const CLogExtra* PoolCache::Intern(SharedPools& shared, const CLogExtra& extra) {
    if (extra.IsEmpty()) return nullptr;
    return m_extras.Get(
        ExtraPool::Hash{}(&extra), [&](const CLogExtra* x) { return x != nullptr && *x == extra; },
        [&] {
            if (auto it = m_seenExtras.find(&extra); it != m_seenExtras.end()) return *it;
            const CLogExtra* x = shared.Intern(extra);
            m_seenExtras.insert(x);
            return x;
        });
}

}  // namespace sondar
