/*
 * Passes job pointers through one queue to a fixed set of threads that run Read on them. Jobs
 * start in order but may finish out of order, so the submitting side uses WaitFor to take them in
 * the order it needs.
 */
#pragma once
// Worker threads that read jobs in order of submission, for the threaded loads.
// A job has a `done` flag, set under the pool's lock once `Read` has run on it.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace sondar {

template <class Job, void (*Read)(Job&)>
class JobWorkers {
public:
    explicit JobWorkers(unsigned n) {
        for (unsigned i = 0; i < n; ++i)
            m_threads.emplace_back([this] { Run(); });
    }
    ~JobWorkers() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads)
            t.join();
    }
    JobWorkers(const JobWorkers&) = delete;
    JobWorkers& operator=(const JobWorkers&) = delete;

    // The pool does not own the job: it must come with `done` false and stay alive until it has
    // been read.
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
    void Run() {
        for (;;) {
            Job* job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
                // Tests the queue, not the flag, so jobs still queued at destruction are read
                // before the threads end.
                if (m_queue.empty()) return;
                job = m_queue.front();
                m_queue.pop_front();
            }
            // An exception leaving Read would end the program, so Read must catch its own.
            Read(*job);
            {
                std::lock_guard lock(m_mutex);
                job->done = true;
            }
            // Waiters may want different jobs, so all are woken.
            m_finished.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<Job*> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace sondar
