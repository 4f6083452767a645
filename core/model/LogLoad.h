#pragma once
// The scratch state of one running load: what the parsers and the filing need
// while lines arrive and the finished model never does.

#include <atomic>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "base/IdTable.h"
#include "base/LoadProgress.h"
#include "base/RecentCache.h"
#include "model/JasParamState.h"
#include "model/LoadOptions.h"
#include "model/LogModel.h"

namespace sondar {

class LogLoad {
public:
    LogLoad(CLogModel& model, const LoadOptions& options, ILoadProgress* progress = nullptr,
            const std::atomic<bool>* stop = nullptr);
    LogLoad(const LogLoad&) = delete;
    LogLoad& operator=(const LogLoad&) = delete;

    CLogModel& Model() { return m_model; }
    const CLogModel& Model() const { return m_model; }
    const LoadOptions& Options() const { return m_options; }
    const AnalysisSettings& Settings() const { return m_model.Settings(); }

    // Reports progress; false once the caller asked the load to stop (by the
    // progress callback or the stop flag), and from then on.
    bool Report(std::uint64_t bytesRead, std::uint64_t fileSize);
    // The last report, when every byte was read; a stop asked now comes too late.
    void ReportDone(std::uint64_t bytesRead, std::uint64_t fileSize) {
        if (m_progress != nullptr) m_progress->OnProgress(bytesRead, fileSize);
    }
    // The stop flag alone: cheap enough to test at every line.
    bool StopAsked() const {
        return m_stopped || (m_stop != nullptr && m_stop->load(std::memory_order_relaxed));
    }
    bool Stopped() const { return m_stopped; }
    void SetStopped() { m_stopped = true; }

    // The process of an entry's id, created on first sight in order of appearance.
    CProcess& FindOrCreateProcess(std::uint32_t pid, std::uint64_t timeOfDay);
    // Lets go of the lookup of processes once every entry is filed, before the
    // model builds its own.
    void ForgetProcesses();
    // Looks up the processes the model already has, for a load that carries
    // on filing into a model an earlier load built.
    void KnowProcesses();
    // The JAS user of a name, created on first sight.
    CJASUser& FindOrCreateUser(std::string_view name);

    // The JAS statement waiting for its "Param" lines.
    JasParamState m_jasParams;

private:
    CLogModel& m_model;
    const LoadOptions& m_options;
    ILoadProgress* m_progress;
    const std::atomic<bool>* m_stop;
    bool m_stopped = false;
    // The lines of a few processes interleave: a small cache in front of the map.
    IdTable m_processIndex;  // positions in the model's m_processes
    RecentCache<CProcess*, 64> m_recentProcesses;
    // Interned user names repeat their storage, so most lines find their user by it.
    RecentCache<CJASUser*, 256> m_recentUsers;
};

}  // namespace sondar
