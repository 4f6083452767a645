/*
 * Tears the model down in a fixed order and finds the process, thread or user an entry belongs to.
 * Entries name their owner by number, so a lookup is an index into a vector, after a pid lookup
 * for kernel logs.
 */
#include "model/LogModel.h"

namespace sondar {

CLogModel::CLogModel(const AnalysisSettings& settings) : m_settings(settings) {}

CLogModel::~CLogModel() {
    for (auto& process : m_processes) {
        process->m_threads.clear();
        process.reset();
    }
    m_processes.clear();
    m_timingGaps.clear();
    m_entries.clear();
    // These pointers are borrowed from m_jasUsers, so they go before the users themselves.
    m_usersByNumber.clear();
    m_jasUsers.clear();
}

const CProcess* CLogModel::ProcessOf(std::uint32_t pid) const {
    const std::uint32_t at = m_processByPid.Find(pid);
    return at == IdTable::kNone ? nullptr : m_processes[at].get();
}

void CLogModel::IndexProcesses() {
    // Starts afresh, so a repeated call leaves no old positions behind.
    m_processByPid.Clear();
    m_processByPid.Reserve(m_processes.size());
    for (std::size_t i = 0; i < m_processes.size(); ++i)
        m_processByPid.Add(m_processes[i]->m_pid, static_cast<std::uint32_t>(i));
}

EntryOwner CLogModel::OwnerOf(const CLogDetail& entry) const {
    EntryOwner owner;
    if (entry.m_owner == CLogDetail::kNone) return owner;
    if (m_format == 1) {
        if (entry.m_owner < m_usersByNumber.size()) owner.user = m_usersByNumber[entry.m_owner];
    } else if (const CProcess* process = ProcessOf(entry.m_pid)) {
        if (entry.m_owner < process->m_threads.size())
            owner.thread = process->m_threads[entry.m_owner].get();
    }
    // The position means something only within an owner that was found.
    if (owner.thread != nullptr || owner.user != nullptr) owner.position = entry.m_position;
    return owner;
}

}  // namespace sondar
