#pragma once
// Files the entries of JAS jobs under their users on a few threads. Each
// thread files the users of its lane, job after job in file order, so every
// user sees its entries in file order; users share nothing with each other.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sondar {

struct CSondarSettings;
struct JasJob;

class JasUserLanes {
public:
    // `release` is called with each job once every lane has filed it.
    JasUserLanes(unsigned lanes, const CSondarSettings& settings,
                 std::function<void(JasJob*)> release);
    ~JasUserLanes();
    JasUserLanes(const JasUserLanes&) = delete;
    JasUserLanes& operator=(const JasUserLanes&) = delete;

    unsigned Count() const { return static_cast<unsigned>(m_queues.size()); }
    // Queues a job whose users, kinds and lanes are set, after those queued before.
    void Add(JasJob* job);
    // Waits until every queued job is filed; rethrows what a lane threw.
    void Drain();

private:
    void Run(unsigned lane);

    const CSondarSettings& m_settings;
    std::function<void(JasJob*)> m_release;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<std::deque<JasJob*>> m_queues;  // by lane
    std::size_t m_busy = 0;                     // jobs queued or being filed, over all lanes
    bool m_stop = false;
    std::exception_ptr m_error;
    std::vector<std::thread> m_threads;
};

}  // namespace sondar
