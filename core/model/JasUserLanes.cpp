/*
 * Puts every job in the queue of every lane, and each lane files just the entries whose lane
 * number is its own. The last lane to finish a job releases it. One mutex guards the queues, the
 * busy count, the stop flag and the first error; filing itself runs outside it.
 */
#include "model/JasUserLanes.h"

#include <algorithm>

#include "model/JasJob.h"

namespace sondar {

JasUserLanes::JasUserLanes(unsigned lanes, const CSondarSettings& settings,
                           std::function<void(JasJob*)> release)
    : m_settings(settings), m_release(std::move(release)), m_queues(std::max(lanes, 1u)) {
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

void JasUserLanes::Add(JasJob* job) {
    job->lanesLeft = Count();
    {
        std::lock_guard lock(m_mutex);
        for (auto& queue : m_queues)
            queue.push_back(job);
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
        JasJob* job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || !m_queues[lane].empty(); });
            // Stopping leaves queued jobs unfiled, so call Drain before destruction when they
            // matter.
            if (m_stop) return;
            job = m_queues[lane].front();
            m_queues[lane].pop_front();
        }
        try {
            const std::size_t n = job->users.size();
            for (std::size_t i = 0; i < n; ++i) {
                if (job->lanes[i] == lane)
                    FileUnderJasUser(m_settings, *job->users[i], job->first + i, job->kinds[i]);
            }
        } catch (...) {
            // Only the first error is kept, and the lane goes on, so the counts still reach zero
            // and Drain can return.
            std::lock_guard lock(m_mutex);
            if (!m_error) m_error = std::current_exception();
        }
        // Released before the busy count drops, so once Drain returns every release has run too.
        if (--job->lanesLeft == 0) m_release(job);
        {
            std::lock_guard lock(m_mutex);
            --m_busy;
        }
        m_idle.notify_all();
    }
}

}  // namespace sondar
