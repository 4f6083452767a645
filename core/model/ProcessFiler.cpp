/*
 * Shares out the filing of entries among worker threads, with a lane of queued batches per
 * process. Add puts a lane in m_ready when it gets work; Run takes a lane, files its batches
 * without the lock and puts it back if more came meanwhile. A lane is never ready and busy at
 * once, so one thread at a time files a process, in the order queued. Drain must come before
 * TakeGaps, as filing threads append to the gaps without the lock.
 */
#include "model/ProcessFiler.h"

#include <algorithm>

#include "model/Process.h"

namespace sondar {
namespace {
// The reader waits when this many entries are queued, so queues stay small.
constexpr std::size_t kMostWaiting = 1 << 20;
}  // namespace

ProcessFiler::ProcessFiler(unsigned threads) {
    // At least one thread runs even for 0, or Drain would wait forever on queued work. m_threads
    // is the last member, so the state Run uses exists before a thread starts.
    for (unsigned i = 0; i < std::max(threads, 1u); ++i)
        m_threads.emplace_back([this] { Run(); });
}

// Work still queued is filed first: Run returns when it finds m_ready empty, not as soon as m_stop
// is set.
ProcessFiler::~ProcessFiler() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        t.join();
}

void ProcessFiler::Add(CProcess& process, std::vector<CLogDetail*> entries) {
    if (entries.empty()) return;
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [&] { return m_waiting < kMostWaiting || m_error; });
        auto [slot, added] = m_lanes.try_emplace(&process);
        Lane& lane = slot->second;
        if (added) lane.process = &process;  // read by filing threads without the lock
        m_waiting += entries.size();
        lane.queued.push_back(std::move(entries));
        if (!lane.ready && !lane.busy) {
            lane.ready = true;
            m_ready.push_back(&lane);
        }
    }
    m_wake.notify_one();
}

void ProcessFiler::Drain() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_waiting == 0; });
    if (m_error) std::rethrow_exception(m_error);
}

std::vector<CLogDetail*> ProcessFiler::TakeGaps() {
    std::lock_guard lock(m_mutex);
    std::vector<CLogDetail*> gaps;
    for (auto& [process, lane] : m_lanes) {
        gaps.insert(gaps.end(), lane.gaps.begin(), lane.gaps.end());
        lane.gaps.clear();
    }
    // The lanes come in the map's hash order, so file order has to be restored.
    std::sort(gaps.begin(), gaps.end(),
              [](const CLogDetail* a, const CLogDetail* b) { return a->m_index < b->m_index; });
    return gaps;
}

void ProcessFiler::Run() {
    for (;;) {
        Lane* lane;
        std::deque<std::vector<CLogDetail*>> work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || !m_ready.empty(); });
            if (m_ready.empty()) return;
            lane = m_ready.front();
            m_ready.pop_front();
            lane->ready = false;
            lane->busy = true;
            work.swap(lane->queued);
        }
        std::size_t count = 0;
        for (const auto& entries : work)
            count += entries.size();
        try {
            for (const auto& entries : work) {
                for (CLogDetail* e : entries)
                    FileInProcess(*lane->process, e, lane->gaps);
            }
        } catch (...) {
            std::lock_guard lock(m_mutex);
            if (!m_error) m_error = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            lane->busy = false;
            // The full count comes off even when an exception skipped the rest of the work, or
            // Drain would never wake to rethrow it.
            m_waiting -= count;
            if (!lane->queued.empty()) {
                lane->ready = true;
                m_ready.push_back(lane);
            }
        }
        m_wake.notify_one();
        m_idle.notify_all();
    }
}

}  // namespace sondar
