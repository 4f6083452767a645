#pragma once
// Jobs of whole lines in file order for the threaded loads: a reading thread
// cuts the file and hands each job to the workers; the calling thread takes
// them back in file order to file them and returns them to be filled again.
// A job has `bytes`, `endOffset`, `error` (set by `Read` when it fails) and
// `done`; `prepare` readies a job for its next run of lines, on the reading thread.
// A job with `Release()` gives its buffers back once the file is all read.
// `State` and `stopped` are the workers' (JobWorkers).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "load/JobWorkers.h"
#include "load/LineChunker.h"
#include "platform/ByteSource.h"

namespace sondar {

template <class Job, auto Read, class State = NoWorkerState>
class JobPipeline {
public:
    JobPipeline(ByteSource& source, std::size_t jobBytes, unsigned workers,
                std::function<void(Job&)> prepare, std::function<void(State&)> stopped = {})
        : m_prepare(std::move(prepare)),
          m_depth(workers + 2),
          m_chunker(source, jobBytes),
          m_pool(workers, std::move(stopped)) {
        m_reader = std::thread([this] { ReadAll(); });
    }
    ~JobPipeline() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_reader.join();
    }
    JobPipeline(const JobPipeline&) = delete;
    JobPipeline& operator=(const JobPipeline&) = delete;

    // The next job in file order once its lines are read; null after the last.
    Job* Next() {
        Job* job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return !m_ordered.empty() || m_readerDone; });
            if (m_ordered.empty()) {
                if (m_readError) std::rethrow_exception(m_readError);
                return nullptr;
            }
            job = m_ordered.front();
            m_ordered.pop_front();
        }
        m_pool.WaitFor(*job);
        return job;
    }
    // A filed job goes back to be filled again.
    void Done(Job* job) {
        {
            std::lock_guard lock(m_mutex);
            // After the last read the buffers only add to the load's peak.
            if (m_readerDone) {
                Release(*job);
            } else {
                m_spare.push_back(job);
            }
        }
        m_changed.notify_all();
    }
    std::uint64_t BytesRead() {
        std::lock_guard lock(m_mutex);
        return m_bytesRead;
    }

private:
    static void Release(Job& job) {
        if constexpr (requires { job.Release(); }) job.Release();
    }

    // A spare job, or a new one while fewer than the depth exist; null on stop.
    Job* TakeJob() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stop || !m_spare.empty() || m_jobs.size() < m_depth; });
        if (m_stop) return nullptr;
        Job* job;
        if (m_spare.empty()) {
            m_jobs.push_back(std::make_unique<Job>());
            job = m_jobs.back().get();
        } else {
            job = m_spare.back();
            m_spare.pop_back();
        }
        m_prepare(*job);
        job->error = nullptr;
        job->done = false;
        return job;
    }

    void ReadAll() {
        try {
            while (Job* job = TakeJob()) {
                const bool more = m_chunker.Next(job->bytes, job->endOffset);
                {
                    std::lock_guard lock(m_mutex);
                    m_bytesRead = m_chunker.BytesRead();
                    m_readerDone = !more;
                    if (more) {
                        m_ordered.push_back(job);
                    } else {
                        Release(*job);
                        for (Job* spare : m_spare)
                            Release(*spare);
                    }
                }
                if (more) m_pool.Submit(job);
                m_changed.notify_all();
                if (!more) return;
            }
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_readError = std::current_exception();
            m_readerDone = true;
            m_changed.notify_all();
        }
    }

    std::function<void(Job&)> m_prepare;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::size_t m_depth;
    LineChunker m_chunker;  // used by the reading thread only
    std::vector<std::unique_ptr<Job>> m_jobs;
    std::deque<Job*> m_ordered;
    std::vector<Job*> m_spare;
    std::uint64_t m_bytesRead = 0;
    bool m_stop = false;
    bool m_readerDone = false;
    std::exception_ptr m_readError;
    // Declared after the jobs: the workers finish every job before the jobs go.
    JobWorkers<Job, Read, State> m_pool;
    std::thread m_reader;
};

}  // namespace sondar
