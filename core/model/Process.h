#pragma once
// Processes and threads of a log, with their analyses and error lists.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "analysis/BSFNAnalysis.h"
#include "analysis/CacheAnalysis.h"
#include "analysis/SQLAnalysis.h"
#include "base/LogDetail.h"
#include "base/RecentCache.h"

namespace sondar {

class LogLoad;
struct CSondarSettings;

class CThread {
public:
    CThread(std::uint32_t tid, const CSondarSettings& settings)
        : m_tid(tid), m_bsfnAnalysis(settings), m_settings(settings) {}
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Appends the entry after the gap rule: a gap above the threshold turns the
    // Plain neighbours into TimingGap and the entry goes to `gaps`; otherwise a
    // Plain predecessor is dropped from the list.
    void AddEntry(CLogDetail* entry, std::vector<CLogDetail*>& gaps);

    std::uint32_t m_tid;
    std::uint32_t m_pid = 0;
    std::uint32_t m_number = 0;  // position in its process' m_threads
    // The thread's list is where its entries are shown (kernel logs; a JAS
    // log shows its users' lists instead).
    bool m_showsEntries = true;
    std::vector<CLogDetail*> m_entries;  // the entries kept for display
    CSQLAnalysis m_sqlAnalysis;
    CBSFNAnalysis m_bsfnAnalysis;
    std::uint64_t m_start = 0;
    std::uint64_t m_end = 0;
    CLogDetail* m_lastSql = nullptr;
    std::vector<CLogDetail*> m_errors;
    void* m_treeItem = nullptr;  // the thread's node in a tree view

private:
    const CSondarSettings& m_settings;
};

class CProcess {
public:
    CProcess(std::uint32_t pid, const CSondarSettings& settings)
        : m_pid(pid), m_bsfnAnalysis(settings), m_settings(settings) {}

    const CSondarSettings& Settings() const { return m_settings; }
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    std::uint32_t m_pid;
    std::vector<std::unique_ptr<CThread>> m_threads;  // in order of first appearance
    std::unordered_map<std::uint32_t, CThread*> m_threadMap;
    CSQLAnalysis m_sqlAnalysis;
    CCacheAnalysis m_cacheAnalysis;
    CBSFNAnalysis m_bsfnAnalysis;
    std::uint64_t m_start = 0;
    std::uint64_t m_end = 0;
    std::vector<CLogDetail*> m_errors;
    void* m_treeItem = nullptr;
    bool m_showsEntries = true;                // given to its threads
    RecentCache<CThread*, 8> m_recentThreads;  // in front of m_threadMap

private:
    const CSondarSettings& m_settings;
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
// `key` is the entry's CBSFNAnalysis::KeyOf when it is a call or return.
void FileInProcessAnalyses(CProcess& process, CLogDetail* entry, const CBSFNAnalysis::Key& key);
void FileInThread(CProcess& process, CLogDetail* entry, const CBSFNAnalysis::Key& key,
                  std::vector<CLogDetail*>& gaps);

}  // namespace sondar
