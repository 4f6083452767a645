/*
 * Thins a thread's list as it grows: a Plain entry outlasts its successor's arrival only beside a
 * long gap or with a zero time of day.
 */
#include "model/Thread.h"

namespace sondar {

void CThread::AddEntry(CLogDetail* e, float threshold, std::vector<CLogDetail*>& gaps) {
    if (!m_entries.empty()) {
        CLogDetail* p = m_entries.back();
        if (p->m_timeOfDay != 0) {
            const float gap = MicrosToSeconds(ElapsedMicros(p->m_timeOfDay, e->m_timeOfDay));
            if (gap > threshold) {
                // With threshold 5, Plain entries at 1, 2 and 9 seconds leave 2 and 9, now
                // TimingGap and so spared by later drops.
                if (p->m_kind == EntryKind::Plain) p->m_kind = EntryKind::TimingGap;
                if (e->m_kind == EntryKind::Plain) e->m_kind = EntryKind::TimingGap;
                e->m_gap = gap;
                gaps.push_back(e);
            } else if (p->m_kind == EntryKind::Plain) {
                m_entries.pop_back();  // the model still holds it
                if (m_showsEntries) p->m_position = CLogDetail::kNone;
            }
        }
    }
    if (m_showsEntries) {
        e->m_owner = m_number;
        // Taken after the drop, so it matches the entry's index in m_entries.
        e->m_position = static_cast<std::uint32_t>(m_entries.size());
    }
    m_entries.push_back(e);
}

}  // namespace sondar
