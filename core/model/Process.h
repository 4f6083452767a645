#pragma once
// The processes of a log, with their threads, analyses and error lists, and
// the filing of an entry into them.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/BSFNAnalysis.h"
#include "analysis/CacheAnalysis.h"
#include "analysis/SQLAnalysis.h"
#include "base/LogDetail.h"
#include "model/OnDemand.h"
#include "model/Thread.h"
#include "shell/AnalysisSettings.h"

namespace sondar {

class LogLoad;

class CProcess {
public:
    CProcess(std::uint32_t pid, const AnalysisSettings& settings)
        : m_pid(pid), m_settings(settings) {}

    // The load's analysis settings, which its threads are filed with too.
    const AnalysisSettings& Settings() const { return m_settings; }
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // The thread of a thread id; null when the process has none.
    CThread* FindThread(std::uint32_t tid) const;
    // Appends a new thread, whose id the process has no thread of yet.
    CThread& AddThread(std::unique_ptr<CThread> thread);

    std::uint32_t m_pid;
    bool m_showsEntries = true;                       // given to its threads
    std::vector<std::unique_ptr<CThread>> m_threads;  // in order of first appearance
    OnDemand<CSQLAnalysis> m_sqlAnalysis;
    OnDemand<CCacheAnalysis> m_cacheAnalysis;
    OnDemand<CBSFNAnalysis> m_bsfnAnalysis;
    std::uint64_t m_start = 0;
    std::uint64_t m_end = 0;
    OnDemand<std::vector<CLogDetail*>> m_errors;

private:
    // The threads by id, open addressing over their numbers, made when a
    // second thread comes (the first is found without it). A slot holds the
    // id and the number + 1; 0 is free. At most half the slots are used, so
    // their count follows from the number of threads.
    struct Slot {
        std::uint32_t tid = 0;
        std::uint32_t number = 0;
    };
    static std::size_t SlotsFor(std::size_t threads);
    void Index(const CThread& thread, std::size_t mask);
    std::unique_ptr<Slot[]> m_threadSlots;
    AnalysisSettings m_settings;
};

// Files a new entry under its process and thread and feeds their analyses.
// False only when no entry is given.
bool DispatchEntry(LogLoad& load, CLogDetail* entry);

// The two halves of DispatchEntry. The first finds or creates the entry's
// process (in order of first appearance); the second files the entry in it
// and touches nothing outside that process but `gaps`, so the processes of a
// log can be filed on threads of their own.
CProcess& FindOrCreateProcess(LogLoad& load, const CLogDetail& entry);
void FileInProcess(CProcess& process, CLogDetail* entry, std::vector<CLogDetail*>& gaps);

// The two halves of FileInProcess: the process' own analyses and error list,
// then the entry's thread with its analyses. They share nothing but the entry
// and the process' list of long statements (only the second adds to that), so
// a process can have its two halves filed on two threads, the first ahead.
// `key` is the entry's CBSFNAnalysis::KeyOf when it is a call or return; the
// first half adds the process' record of the function to it for the second.
void FileInProcessAnalyses(CProcess& process, CLogDetail* entry, CBSFNAnalysis::Key& key);
void FileInThread(CProcess& process, CLogDetail* entry, const CBSFNAnalysis::Key& key,
                  std::vector<CLogDetail*>& gaps);

}  // namespace sondar
