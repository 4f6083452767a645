#pragma once
// Files the entries of JAS jobs under their users on a few threads. Each
// thread files the users of its lane, batch after batch in file order, so
// every user sees its entries in file order; users share nothing with each
// other. A batch holds only what filing needs, so the job it came from goes
// back to be read again at once.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/LogDetail.h"
#include "shell/AnalysisSettings.h"

namespace sondar {

class CJASUser;

class JasUserLanes {
public:
    // The entries of one job with their users, kinds and lanes.
    struct Batch {
        CLogDetail* first = nullptr;  // the entries, once the model owns them
        std::vector<CJASUser*> users;
        std::vector<EntryKind> kinds;     // as classified, before the thread's filing
        std::vector<std::uint8_t> lanes;  // the filing thread of each entry's user
        std::atomic<unsigned> lanesLeft{0};
    };

    JasUserLanes(unsigned lanes, const AnalysisSettings& settings);
    ~JasUserLanes();
    JasUserLanes(const JasUserLanes&) = delete;
    JasUserLanes& operator=(const JasUserLanes&) = delete;

    unsigned Count() const { return static_cast<unsigned>(m_queues.size()); }
    // A batch to fill; waits while the lanes are far behind, so batches stay few.
    Batch& Take();
    // Queues a filled batch after those queued before.
    void Add(Batch& batch);
    // Waits until every queued batch is filed; rethrows what a lane threw.
    void Drain();

private:
    void Run(unsigned lane);

    static constexpr std::size_t kMaxBatches = 64;
    AnalysisSettings m_settings;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<std::unique_ptr<Batch>> m_batches;
    std::vector<Batch*> m_spare;
    std::vector<std::deque<Batch*>> m_queues;  // by lane
    std::size_t m_busy = 0;                    // batches queued or being filed, over all lanes
    bool m_stop = false;
    std::exception_ptr m_error;
    std::vector<std::thread> m_threads;
};

}  // namespace sondar
