#pragma once
// A thread of a process in a kernel debug log: the entries it shows, its
// analyses and its errors.

#include <cstdint>
#include <vector>

#include "analysis/BSFNAnalysis.h"
#include "analysis/SQLAnalysis.h"
#include "base/LogDetail.h"
#include "model/OnDemand.h"

namespace sondar {

class CThread {
public:
    explicit CThread(std::uint32_t tid) : m_tid(tid) {}
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Appends the entry after the gap rule: a gap above `threshold` (seconds,
    // its process' setting) turns the Plain neighbours into TimingGap and the
    // entry goes to `gaps`; otherwise a Plain predecessor is dropped from the list.
    void AddEntry(CLogDetail* entry, float threshold, std::vector<CLogDetail*>& gaps);

    std::uint32_t m_tid;
    std::uint32_t m_pid = 0;
    std::uint32_t m_number = 0;  // position in its process' m_threads
    // The thread's list is where its entries are shown (kernel logs; a JAS
    // log shows its users' lists instead).
    bool m_showsEntries = true;
    std::vector<CLogDetail*> m_entries;  // the entries kept for display
    OnDemand<CSQLAnalysis> m_sqlAnalysis;
    OnDemand<CBSFNAnalysis> m_bsfnAnalysis;
    std::uint64_t m_start = 0;
    std::uint64_t m_end = 0;
    CLogDetail* m_lastSql = nullptr;
    OnDemand<std::vector<CLogDetail*>> m_errors;
};

}  // namespace sondar
