/*
 * Turns the process ids and user names of arriving lines into the model's objects, and keeps
 * whether the load was stopped. A lookup tries a small cache of recent results, then the full
 * index, and creates the object only when both miss. The model owns what is created; the cache and
 * index hold just pointers and positions.
 */
#include "model/LogLoad.h"

#include <memory>
#include <string>

namespace sondar {

LogLoad::LogLoad(CLogModel& model, const LoadOptions& options, ILoadProgress* progress,
                 const std::atomic<bool>* stop)
    : m_model(model), m_options(options), m_progress(progress), m_stop(stop) {}

bool LogLoad::Report(std::uint64_t bytesRead, std::uint64_t fileSize) {
    // The flag is tested before the callback, so a load already stopped reports no further
    // progress.
    if (StopAsked()) {
        m_stopped = true;
        return false;
    }
    if (m_progress != nullptr && !m_progress->OnProgress(bytesRead, fileSize)) m_stopped = true;
    return !m_stopped;
}

CProcess& LogLoad::FindOrCreateProcess(std::uint32_t pid, std::uint64_t timeOfDay) {
    return *m_recentProcesses.Get(
        pid, [pid](const CProcess* p) { return p != nullptr && p->m_pid == pid; },
        [&] {
            auto& processes = m_model.m_processes;
            const std::uint32_t found = m_processIndex.Find(pid);
            if (found != IdTable::kNone) return processes[found].get();
            // The size before the push is the position the new process will take.
            m_processIndex.Add(pid, static_cast<std::uint32_t>(processes.size()));
            processes.push_back(std::make_unique<CProcess>(pid, m_model.Settings()));
            CProcess* created = processes.back().get();
            created->m_start = timeOfDay;
            created->m_showsEntries = m_model.m_format == 0;
            return created;
        });
}

// The cache holds raw pointers into the model, so it is emptied together with the index.
void LogLoad::ForgetProcesses() {
    m_processIndex.Clear();
    m_recentProcesses.Clear();
}

void LogLoad::KnowProcesses() {
    ForgetProcesses();
    const auto& processes = m_model.m_processes;
    for (std::size_t i = 0; i < processes.size(); ++i)
        m_processIndex.Add(processes[i]->m_pid, static_cast<std::uint32_t>(i));
}

CJASUser& LogLoad::FindOrCreateUser(std::string_view name) {
    // The address only picks the slot; the name comparison decides. An equal name stored elsewhere
    // may miss the cache, but the map still finds its one user.
    const auto hash = reinterpret_cast<std::uintptr_t>(name.data()) >> 3;
    return *m_recentUsers.Get(
        hash, [name](const CJASUser* u) { return u != nullptr && u->m_name == name; },
        [&] {
            auto it = m_model.m_jasUsers.find(name);
            if (it == m_model.m_jasUsers.end()) {
                auto user = std::make_unique<CJASUser>(std::string(name), m_model.Settings());
                // Taken before the push, so the number is the user's index in m_usersByNumber.
                user->m_number = static_cast<std::uint32_t>(m_model.m_usersByNumber.size());
                m_model.m_usersByNumber.push_back(user.get());
                it = m_model.m_jasUsers.emplace(std::string(name), std::move(user)).first;
            }
            return it->second.get();
        });
}

}  // namespace sondar
