#include "model/Process.h"

#include "model/SondarDoc.h"

namespace sondar {
namespace {

bool IsError(EntryKind k) {
    return k == EntryKind::ErrorLine || k == EntryKind::ErrorCode;
}
bool IsBsfn(EntryKind k) {
    return k == EntryKind::BsfnCall || k == EntryKind::BsfnReturn;
}

CThread& FileUnderThread(CProcess& process, CLogDetail* e, const CSondarSettings& settings,
                         std::vector<CLogDetail*>& gaps) {
    CThread*& recent = process.m_recentThreads[e->m_tid % std::size(process.m_recentThreads)];
    CThread* thread = recent;
    if (thread == nullptr || thread->m_tid != e->m_tid) {
        auto it = process.m_threadMap.find(e->m_tid);
        thread = it == process.m_threadMap.end() ? nullptr : it->second;
    }
    if (thread != nullptr) {
        thread->AddEntry(e, gaps);
    } else {
        auto created = std::make_unique<CThread>(e->m_tid, settings);
        thread = created.get();
        thread->AddEntry(e, gaps);
        thread->m_pid = e->m_pid;
        thread->m_start = e->m_timeOfDay;
        process.m_threads.push_back(std::move(created));
        process.m_threadMap.emplace(e->m_tid, thread);
    }
    recent = thread;
    return *thread;
}

}  // namespace

CProcess& FindOrCreateProcess(CSondarDoc& doc, const CLogDetail& e) {
    CProcess*& recent = doc.m_recentProcesses[e.m_pid % std::size(doc.m_recentProcesses)];
    if (recent != nullptr && recent->m_pid == e.m_pid) return *recent;
    CProcess*& slot = doc.m_processIndex[e.m_pid];
    if (slot == nullptr) {
        doc.m_processes.push_back(std::make_unique<CProcess>(e.m_pid, doc.Settings()));
        slot = doc.m_processes.back().get();
        slot->m_start = e.m_timeOfDay;
    }
    recent = slot;
    return *slot;
}

void CThread::AddEntry(CLogDetail* e) {
    AddEntry(e, e->m_document->m_timingGaps);
}

void CThread::AddEntry(CLogDetail* e, std::vector<CLogDetail*>& gaps) {
    if (!m_entries.empty()) {
        CLogDetail* p = m_entries.back();
        if (p->m_timeOfDay != 0) {
            const float gap = MicrosToSeconds(ElapsedMicros(p->m_timeOfDay, e->m_timeOfDay));
            if (gap > e->m_document->Settings().m_threshold) {
                if (p->m_kind == EntryKind::Plain) p->m_kind = EntryKind::TimingGap;
                if (e->m_kind == EntryKind::Plain) e->m_kind = EntryKind::TimingGap;
                e->m_gap = gap;
                gaps.push_back(e);
            } else if (p->m_kind == EntryKind::Plain) {
                m_entries.pop_back();  // the document still holds it
            }
        }
    }
    m_entries.push_back(e);
}

bool DispatchEntry(CSondarDoc& doc, CLogDetail* e) {
    if (e == nullptr) return false;
    FileInProcess(FindOrCreateProcess(doc, *e), e, doc.m_timingGaps);
    return true;
}

void FileInProcess(CProcess& process, CLogDetail* e, std::vector<CLogDetail*>& gaps) {
    const CBSFNAnalysis::Key key = CBSFNAnalysis::KeyOf(*e);  // read once for both halves
    FileInProcessAnalyses(process, e, key);
    FileInThread(process, e, key, gaps);
}

void FileInProcessAnalyses(CProcess& process, CLogDetail* e, const CBSFNAnalysis::Key& key) {
    const CSondarSettings& settings = e->m_document->Settings();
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
    const CSondarSettings& settings = e->m_document->Settings();
    CThread& thread = FileUnderThread(process, e, settings, gaps);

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
