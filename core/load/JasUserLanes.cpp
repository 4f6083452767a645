/*
 * Files entries under their users on several threads. A batch from Take is filled by the caller
 * and queued by Add for every lane, and each lane files just the entries marked with its number.
 * Commit derives that number from the user's, so one thread files all of a user's entries, in file
 * order.
 */
#include "load/JasUserLanes.h"

#include <algorithm>

#include "parse/JasParser.h"

namespace sondar {

JasUserLanes::JasUserLanes(unsigned lanes, const AnalysisSettings& settings)
    : m_settings(settings), m_queues(std::max(lanes, 1u)) {
    for (unsigned i = 0; i < m_queues.size(); ++i)
        m_threads.emplace_back([this, i] { Run(i); });
}

JasUserLanes::~JasUserLanes() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        t.join();
}

JasUserLanes::Batch& JasUserLanes::Take() {
    std::unique_lock lock(m_mutex);
    // Blocks the caller while kMaxBatches batches are all in use, which bounds memory when lanes
    // fall behind.
    m_idle.wait(lock, [&] { return !m_spare.empty() || m_batches.size() < kMaxBatches; });
    if (m_spare.empty()) return *m_batches.emplace_back(std::make_unique<Batch>());
    Batch* batch = m_spare.back();
    m_spare.pop_back();
    return *batch;
}

void JasUserLanes::Add(Batch& batch) {
    batch.lanesLeft = Count();
    {
        std::lock_guard lock(m_mutex);
        for (auto& queue : m_queues)
            queue.push_back(&batch);
        // Counts one per lane: two batches on 3 lanes add 6, and Drain waits for 0.
        m_busy += m_queues.size();
    }
    m_wake.notify_all();
}

void JasUserLanes::Drain() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_busy == 0; });
    if (m_error) std::rethrow_exception(m_error);
}

void JasUserLanes::Run(unsigned lane) {
    for (;;) {
        Batch* batch;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || !m_queues[lane].empty(); });
            // Stopping leaves queued batches unfiled, so Drain must come first.
            if (m_stop) return;
            batch = m_queues[lane].front();
            m_queues[lane].pop_front();
        }
        try {
            const std::size_t n = batch->users.size();
            for (std::size_t i = 0; i < n; ++i) {
                if (batch->lanes[i] == lane)
                    FileUnderJasUser(m_settings, *batch->users[i], batch->first + i,
                                     batch->kinds[i]);
            }
        } catch (...) {
            std::lock_guard lock(m_mutex);
            // The first error is kept for Drain; the lane carries on so the counts still reach
            // zero.
            if (!m_error) m_error = std::current_exception();
        }
        // Only the last lane frees the batch, as others may still be reading it.
        const bool last = --batch->lanesLeft == 0;
        {
            std::lock_guard lock(m_mutex);
            if (last) m_spare.push_back(batch);
            --m_busy;
        }
        m_idle.notify_all();
    }
}

}  // namespace sondar
