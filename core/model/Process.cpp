#include "model/Process.h"

#include "model/LogLoad.h"

namespace sondar {
namespace {

bool IsError(EntryKind k) {
    return k == EntryKind::ErrorLine || k == EntryKind::ErrorCode;
}
bool IsBsfn(EntryKind k) {
    return k == EntryKind::BsfnCall || k == EntryKind::BsfnReturn;
}

CThread& FileUnderThread(CProcess& process, CLogDetail* e, std::vector<CLogDetail*>& gaps) {
    const std::uint32_t tid = e->m_tid;
    CThread* thread = process.m_recentThreads.Get(
        tid, [tid](const CThread* t) { return t != nullptr && t->m_tid == tid; },
        [&]() -> CThread* {
            auto it = process.m_threadMap.find(tid);
            return it == process.m_threadMap.end() ? nullptr : it->second;
        });
    if (thread != nullptr) {
        thread->AddEntry(e, gaps);
        return *thread;
    }
    auto created = std::make_unique<CThread>(tid, process.Settings());
    thread = created.get();
    thread->m_number = static_cast<std::uint32_t>(process.m_threads.size());
    thread->m_showsEntries = process.m_showsEntries;
    thread->AddEntry(e, gaps);
    thread->m_pid = e->m_pid;
    thread->m_start = e->m_timeOfDay;
    process.m_threads.push_back(std::move(created));
    process.m_threadMap.emplace(tid, thread);
    return *thread;
}

}  // namespace

CProcess& FindOrCreateProcess(LogLoad& load, const CLogDetail& e) {
    return load.FindOrCreateProcess(e.m_pid, e.m_timeOfDay);
}

void CThread::AddEntry(CLogDetail* e, std::vector<CLogDetail*>& gaps) {
    if (!m_entries.empty()) {
        CLogDetail* p = m_entries.back();
        if (p->m_timeOfDay != 0) {
            const float gap = MicrosToSeconds(ElapsedMicros(p->m_timeOfDay, e->m_timeOfDay));
            if (gap > m_settings.m_threshold) {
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
        e->m_position = static_cast<std::uint32_t>(m_entries.size());
    }
    m_entries.push_back(e);
}

bool DispatchEntry(LogLoad& load, CLogDetail* e) {
    if (e == nullptr) return false;
    FileInProcess(FindOrCreateProcess(load, *e), e, load.Model().m_timingGaps);
    return true;
}

void FileInProcess(CProcess& process, CLogDetail* e, std::vector<CLogDetail*>& gaps) {
    const CBSFNAnalysis::Key key = CBSFNAnalysis::KeyOf(*e);  // read once for both halves
    FileInProcessAnalyses(process, e, key);
    FileInThread(process, e, key, gaps);
}

void FileInProcessAnalyses(CProcess& process, CLogDetail* e, const CBSFNAnalysis::Key& key) {
    const CSondarSettings& settings = process.Settings();
    const EntryKind k = e->m_kind;
    if (IsError(k)) {
        process.m_errors.push_back(e);
    } else if (k == EntryKind::SqlStatement) {
        process.m_sqlAnalysis.AddEntry(e);
    } else if (k == EntryKind::CacheOperation) {
        if (settings.m_cacheAnalysis) process.m_cacheAnalysis.AddEntry(e);
    } else if (IsBsfn(k)) {
        process.m_bsfnAnalysis.AddEntry(e, key);
    }
    // A business function returning a warning or an error is an error entry too.
    if (e->m_returnValue >= 1) process.m_errors.push_back(e);
}

void FileInThread(CProcess& process, CLogDetail* e, const CBSFNAnalysis::Key& key,
                  std::vector<CLogDetail*>& gaps) {
    const CSondarSettings& settings = process.Settings();
    CThread& thread = FileUnderThread(process, e, gaps);

    // The kind is read after the gap rule, which may have turned a Plain entry into TimingGap.
    const EntryKind now = e->m_kind;
    if (IsError(now)) {
        thread.m_errors.push_back(e);
    } else if (now == EntryKind::SqlStatement) {
        thread.m_sqlAnalysis.AddEntry(e);
        thread.m_lastSql = e;
    } else if (now == EntryKind::SqlEnd && thread.m_lastSql != nullptr) {
        thread.m_sqlAnalysis.AddEntry(e);
        CLogDetail* s = thread.m_lastSql;
        s->m_duration = s->m_timeOfDay == 0
                            ? 0.0f
                            : MicrosToSeconds(ElapsedMicros(s->m_timeOfDay, e->m_timeOfDay));
        if (s->m_duration > settings.m_threshold) {
            thread.m_sqlAnalysis.m_longStatements.push_front(s);
            process.m_sqlAnalysis.m_longStatements.push_front(s);
        }
    } else if (IsBsfn(now)) {
        thread.m_bsfnAnalysis.AddEntry(e, key);
    }
    if (e->m_returnValue >= 1) thread.m_errors.push_back(e);
}

}  // namespace sondar
