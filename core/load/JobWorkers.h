#pragma once
// Worker threads that read jobs in order of submission, for the threaded loads.
// A job has a `done` flag, set under the pool's lock once `Read` has run on it.
// With a `State`, each worker owns one, read into as `Read(job, state)`, and
// `stopped` sees each once the workers have stopped, however the load ended.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace sondar {

struct NoWorkerState {};

template <class Job, auto Read, class State = NoWorkerState>
class JobWorkers {
public:
    explicit JobWorkers(unsigned n, std::function<void(State&)> stopped = {})
        : m_stopped(std::move(stopped)), m_states(n) {
        for (unsigned i = 0; i < n; ++i)
            m_threads.emplace_back([this, i] { Run(m_states[i]); });
    }
    ~JobWorkers() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads)
            t.join();
        if (m_stopped) {
            for (State& state : m_states)
                m_stopped(state);
        }
    }
    JobWorkers(const JobWorkers&) = delete;
    JobWorkers& operator=(const JobWorkers&) = delete;

    void Submit(Job* job) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(job);
        }
        m_wake.notify_one();
    }
    void WaitFor(Job& job) {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [&] { return job.done; });
    }

private:
    void Run(State& state) {
        for (;;) {
            Job* job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
                if (m_queue.empty()) return;
                job = m_queue.front();
                m_queue.pop_front();
            }
            if constexpr (std::is_same_v<State, NoWorkerState>) {
                Read(*job);
            } else {
                Read(*job, state);
            }
            {
                std::lock_guard lock(m_mutex);
                job->done = true;
            }
            m_finished.notify_all();
        }
    }

    std::function<void(State&)> m_stopped;
    std::vector<State> m_states;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<Job*> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace sondar
