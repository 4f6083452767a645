/*
 * Files each entry under its process and thread and feeds their analyses. The process half runs
 * first and the thread half second, because the second uses what the first leaves: the key's
 * process function and the process' SQL analysis. The thread half also applies the gap rule, which
 * can change the entry's kind. Threads are found by id through a small open-addressed table that
 * is rebuilt as their number grows.
 */
#include "model/Process.h"

#include <algorithm>
#include <bit>

#include "base/IdTable.h"
#include "model/LogLoad.h"

namespace sondar {
namespace {

bool IsError(EntryKind k) {
    return k == EntryKind::ErrorLine || k == EntryKind::ErrorCode;
}

CThread& FileUnderThread(CProcess& process, CLogDetail* e, std::vector<CLogDetail*>& gaps) {
    const std::uint32_t tid = e->m_tid;
    if (CThread* thread = process.FindThread(tid)) {
        thread->AddEntry(e, process.Settings().m_threshold, gaps);
        return *thread;
    }
    auto created = std::make_unique<CThread>(tid);
    // The number must equal the thread's position in m_threads, since the slot table and the
    // entries' owner numbers both index by it; it is set before AddThread, which reads it.
    created->m_number = static_cast<std::uint32_t>(process.m_threads.size());
    created->m_showsEntries = process.m_showsEntries;
    created->AddEntry(e, process.Settings().m_threshold, gaps);
    created->m_pid = e->m_pid;
    created->m_start = e->m_timeOfDay;
    return process.AddThread(std::move(created));
}

}  // namespace

std::size_t CProcess::SlotsFor(std::size_t threads) {
    // At least twice as many slots as threads: 2 to 4 threads give 8, 5 give 16. Some slots
    // therefore stay empty, which is what ends a search for an unknown id. With fewer than two
    // threads there is no table.
    return threads < 2 ? 0 : std::max<std::size_t>(8, std::bit_ceil(threads * 2));
}

CThread* CProcess::FindThread(std::uint32_t tid) const {
    // The size of the table is not stored but worked out from the thread count, so m_threads must
    // grow only through AddThread, or the mask no longer fits the slots.
    const std::size_t slots = SlotsFor(m_threads.size());
    if (slots == 0) {
        if (!m_threads.empty() && m_threads.front()->m_tid == tid) return m_threads.front().get();
        return nullptr;
    }
    const std::size_t mask = slots - 1;
    for (std::size_t i = IdTable::Home(tid, mask);; i = (i + 1) & mask) {
        const Slot& slot = m_threadSlots[i];
        if (slot.number == 0) return nullptr;
        if (slot.tid == tid) return m_threads[slot.number - 1].get();
    }
}

CThread& CProcess::AddThread(std::unique_ptr<CThread> thread) {
    const std::size_t before = SlotsFor(m_threads.size());
    m_threads.push_back(std::move(thread));
    const std::size_t slots = SlotsFor(m_threads.size());
    // A new size changes every thread's home slot, so all are indexed again, the new one included.
    // Going from one thread to two also brings in the first, which had no slot until then.
    if (slots != before) {
        m_threadSlots = std::make_unique<Slot[]>(slots);
        for (const auto& t : m_threads)
            Index(*t, slots - 1);
    } else if (slots != 0) {
        Index(*m_threads.back(), slots - 1);
    }
    return *m_threads.back();
}

void CProcess::Index(const CThread& thread, std::size_t mask) {
    std::size_t i = IdTable::Home(thread.m_tid, mask);
    while (m_threadSlots[i].number != 0)
        i = (i + 1) & mask;
    // Numbers are stored plus one, as 0 marks an empty slot.
    m_threadSlots[i] = {thread.m_tid, thread.m_number + 1};
}

CProcess& FindOrCreateProcess(LogLoad& load, const CLogDetail& e) {
    return load.FindOrCreateProcess(e.m_pid, e.m_timeOfDay);
}

bool DispatchEntry(LogLoad& load, CLogDetail* e) {
    if (e == nullptr) return false;
    FileInProcess(FindOrCreateProcess(load, *e), e, load.Model().m_timingGaps);
    return true;
}

void FileInProcess(CProcess& process, CLogDetail* e, std::vector<CLogDetail*>& gaps) {
    CBSFNAnalysis::Key key = CBSFNAnalysis::KeyOf(*e);  // read once for both halves
    FileInProcessAnalyses(process, e, key);
    FileInThread(process, e, key, gaps);
}

void FileInProcessAnalyses(CProcess& process, CLogDetail* e, CBSFNAnalysis::Key& key) {
    const AnalysisSettings& settings = process.Settings();
    const EntryKind k = e->m_kind;
    if (IsError(k)) {
        process.m_errors.Make().push_back(e);
    } else if (k == EntryKind::SqlStatement) {
        process.m_sqlAnalysis.Make().AddEntry(e);
    } else if (k == EntryKind::CacheOperation) {
        if (settings.m_cacheAnalysis) process.m_cacheAnalysis.Make().AddEntry(e);
    } else if (IsBsfn(k)) {
        // The result goes into the key for the thread half, which passes it to the thread's own
        // analysis of the same entry.
        key.processFunction = process.m_bsfnAnalysis.Make(settings).AddEntry(e, key);
    }
    // A business function returning a warning or an error is an error entry too.
    if (e->m_returnValue >= 1) process.m_errors.Make().push_back(e);
}

void FileInThread(CProcess& process, CLogDetail* e, const CBSFNAnalysis::Key& key,
                  std::vector<CLogDetail*>& gaps) {
    const AnalysisSettings& settings = process.Settings();
    CThread& thread = FileUnderThread(process, e, gaps);

    // The kind is read after the gap rule, which may have turned a Plain entry into TimingGap.
    const EntryKind now = e->m_kind;
    if (IsError(now)) {
        thread.m_errors.Make().push_back(e);
    } else if (now == EntryKind::SqlStatement) {
        thread.m_sqlAnalysis.Make().AddEntry(e);
        // Remembered so that a later SqlEnd on this thread can set the statement's duration; an
        // SqlEnd with no statement before it is passed over.
        thread.m_lastSql = e;
    } else if (now == EntryKind::SqlEnd && thread.m_lastSql != nullptr) {
        thread.m_sqlAnalysis.Make().AddEntry(e);
        CLogDetail* s = thread.m_lastSql;
        // A start of 10,000,000 us and an end of 12,500,000 us give 2.5 seconds. A statement whose
        // time is 0 gets no duration.
        s->m_duration = s->m_timeOfDay == 0
                            ? 0.0f
                            : MicrosToSeconds(ElapsedMicros(s->m_timeOfDay, e->m_timeOfDay));
        // A duration equal to the threshold is not long. Statements go in at the front, so the
        // latest found comes first.
        if (s->m_duration > settings.m_threshold) {
            thread.m_sqlAnalysis.Make().m_longStatements.push_front(s);
            // The process half filed the statement first and made the
            // process' analysis then: this only finds it.
            process.m_sqlAnalysis.Make().m_longStatements.push_front(s);
        }
    } else if (IsBsfn(now)) {
        thread.m_bsfnAnalysis.Make(settings).AddEntry(e, key);
    }
    if (e->m_returnValue >= 1) thread.m_errors.Make().push_back(e);
}

}  // namespace sondar
