#pragma once
// The unit of work of a threaded kernel load: a run of whole raw lines, read
// into entries on a worker thread, filed in file order on the calling one.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/LogDetail.h"
#include "base/TextStore.h"
#include "model/KernelLine.h"

namespace sondar {

// What of a line the filing thread still needs: texts for the model's
// pools, and the message until it is stored.
struct PooledTexts {
    std::string_view message;     // in the job's bytes
    std::string_view threadName;  // in the job's bytes
    std::string_view sqlTable;    // in the job's bytes, then in the stored message
};

// A run of whole raw lines and the entries read from them. Jobs are used
// again, so their buffers are allocated once per load.
struct LineJob {
    std::vector<char> bytes;
    std::uint64_t endOffset = 0;  // bytes of the file read up to the end of this job
    KernelLineState assumed;      // the state the lines were read with
    KernelLineState result;       // the state after them
    bool styleSeen = false;       // a line had a separator
    std::vector<CLogDetail> entries;
    std::vector<PooledTexts> pooled;
    // The few lines with an event text or odd time fields, for their extra records.
    std::vector<std::pair<std::size_t, KernelLine>> special;
    TextArena texts;
    std::exception_ptr error;
    bool done = false;

    void Reset() {
        bytes.clear();
        styleSeen = false;
        entries = {};
        pooled.clear();
        special.clear();
        texts = TextArena();
        error = nullptr;
        done = false;
    }
};

// Reads the job's lines into entries and stores their messages.
void ReadLineJob(LineJob& job);

// Worker threads taking jobs in order of submission.
class LineJobWorkers {
public:
    explicit LineJobWorkers(unsigned n) {
        for (unsigned i = 0; i < n; ++i)
            m_threads.emplace_back([this] { Run(); });
    }
    ~LineJobWorkers() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads)
            t.join();
    }
    LineJobWorkers(const LineJobWorkers&) = delete;
    LineJobWorkers& operator=(const LineJobWorkers&) = delete;

    void Submit(LineJob* job) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(job);
        }
        m_wake.notify_one();
    }
    void WaitFor(LineJob& job) {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [&] { return job.done; });
    }

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<LineJob*> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace sondar
