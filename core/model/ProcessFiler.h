#pragma once
// Files kernel log entries on worker threads, one process at a time per
// thread: the entries of a process in file order, several processes at once.
// Nothing is shared between processes but the list of timing gaps, which
// each process keeps apart until the end.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "model/LogDetail.h"

namespace sondar {

class CProcess;

class ProcessFiler {
public:
    explicit ProcessFiler(unsigned threads);
    ~ProcessFiler();
    ProcessFiler(const ProcessFiler&) = delete;
    ProcessFiler& operator=(const ProcessFiler&) = delete;

    // Queues entries of one process, in file order, after those queued before.
    void Add(CProcess& process, std::vector<CLogDetail*> entries);
    // Waits until every queued entry is filed; rethrows what a filing thread threw.
    void Drain();
    // After Drain: the entries that followed a gap, of every process, in file order.
    std::vector<CLogDetail*> TakeGaps();

private:
    struct Lane {
        CProcess* process = nullptr;
        std::deque<std::vector<CLogDetail*>> queued;
        std::vector<CLogDetail*> gaps;
        bool ready = false;  // in m_ready
        bool busy = false;   // a thread files it now
    };
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;  // work or stop for the filing threads
    std::condition_variable m_idle;  // fewer entries waiting
    std::unordered_map<CProcess*, Lane> m_lanes;
    std::deque<Lane*> m_ready;
    std::size_t m_waiting = 0;  // entries queued and not yet filed
    bool m_stop = false;
    std::exception_ptr m_error;
    std::vector<std::thread> m_threads;
};

}  // namespace sondar
