#include "load/ProcessFiler.h"

#include <algorithm>

#include "model/Process.h"

namespace sondar {
namespace {

// The reader waits when this many entries are queued, so queues stay small.
constexpr std::size_t kMostWaiting = 1 << 18;
// Lanes kept when idle; beyond that an idle lane goes.
constexpr std::size_t kLanesKept = 1024;
// How far ahead of the entry being filed its successors are fetched.
constexpr std::size_t kAhead = 8;

template <class Batch>
std::size_t CountOf(const std::vector<Batch>& batches) {
    std::size_t n = 0;
    for (const auto& b : batches)
        n += b.entries.size();
    return n;
}

bool IsBsfn(EntryKind k) {
    return k == EntryKind::BsfnCall || k == EntryKind::BsfnReturn;
}

}  // namespace

ProcessFiler::ProcessFiler(unsigned threads) {
    for (unsigned i = 0; i < std::max(threads, 1u); ++i)
        m_threads.emplace_back([this] { Run(); });
}

ProcessFiler::~ProcessFiler() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        t.join();
}

void ProcessFiler::MakeReady(Lane& lane, Half half) {
    Stage& stage = lane.halves[static_cast<int>(half)];
    if (stage.queued.empty() || stage.ready || stage.busy) return;
    stage.ready = true;
    m_ready.push_back({&lane, half});
    m_wake.notify_one();
}

void ProcessFiler::RetireIfIdle(Lane& lane) {
    // The lanes of an ordinary log's few processes stay for the whole load.
    if (m_lanes.size() <= kLanesKept) return;
    for (const Stage& stage : lane.halves)
        if (!stage.queued.empty() || stage.ready || stage.busy) return;
    m_gaps.insert(m_gaps.end(), lane.gaps.begin(), lane.gaps.end());
    m_lanes.erase(lane.process);
}

void ProcessFiler::Add(CProcess& process, std::vector<CLogDetail*> entries, const CLogDetail* first,
                       std::uint32_t base) {
    if (entries.empty()) return;
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_waiting < kMostWaiting || m_error; });
    // A filing thread failed: the load stops feeding them and fails too.
    if (m_error) std::rethrow_exception(m_error);
    auto [slot, added] = m_lanes.try_emplace(&process);
    Lane& lane = slot->second;
    if (added) lane.process = &process;  // read by filing threads without the lock
    m_waiting += entries.size();
    lane.halves[static_cast<int>(Half::Process)].queued.push_back(
        {std::move(entries), first, base, {}, {}});
    MakeReady(lane, Half::Process);
}

void ProcessFiler::Drain() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_waiting == 0; });
    if (m_error) std::rethrow_exception(m_error);
}

std::vector<CLogDetail*> ProcessFiler::TakeGaps() {
    std::lock_guard lock(m_mutex);
    std::vector<CLogDetail*> gaps = std::move(m_gaps);
    m_gaps.clear();
    for (auto& [process, lane] : m_lanes) {
        gaps.insert(gaps.end(), lane.gaps.begin(), lane.gaps.end());
        lane.gaps.clear();
    }
    std::sort(gaps.begin(), gaps.end(),
              [](const CLogDetail* a, const CLogDetail* b) { return a->m_index < b->m_index; });
    return gaps;
}

void ProcessFiler::FileProcessHalf(Lane& lane, std::vector<Batch>& batches) {
    CProcess& process = *lane.process;
    for (Batch& batch : batches) {
        if (CBSFNAnalysis* bsfn = process.m_bsfnAnalysis.Get()) bsfn->m_deferred = &batch.durations;
        const std::size_t n = batch.entries.size();
        for (std::size_t i = 0; i < n; ++i) {
            // The entries come from another core's cache: ask for them ahead.
            if (i + kAhead < n) __builtin_prefetch(batch.entries[i + kAhead]);
            CLogDetail* e = batch.entries[i];
            e->m_index = batch.base + static_cast<std::uint32_t>(e - batch.first);
            batch.durations.at = i;
            if (IsBsfn(e->m_kind)) {
                batch.keys.push_back(CBSFNAnalysis::KeyOf(*e));
                // The first call or return makes the analysis, which measures into the batch.
                process.m_bsfnAnalysis.Make(process.Settings()).m_deferred = &batch.durations;
                FileInProcessAnalyses(process, e, batch.keys.back());
            } else {
                FileInProcessAnalyses(process, e, {});
            }
        }
    }
    if (CBSFNAnalysis* bsfn = process.m_bsfnAnalysis.Get()) bsfn->m_deferred = nullptr;
}

void ProcessFiler::FileThreadHalf(Lane& lane, std::vector<Batch>& batches) {
    for (const Batch& batch : batches) {
        auto write = batch.durations.writes.begin();
        auto key = batch.keys.begin();
        const auto end = batch.durations.writes.end();
        const std::size_t n = batch.entries.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + kAhead < n) __builtin_prefetch(batch.entries[i + kAhead]);
            // What the process half measured at this entry lands before the thread's own.
            for (; write != end && write->at == i; ++write)
                write->call->m_duration = write->seconds;
            CLogDetail* e = batch.entries[i];
            // The gap rule turns only Plain entries into gaps: the kind is still the one filed.
            FileInThread(*lane.process, e, IsBsfn(e->m_kind) ? *key++ : CBSFNAnalysis::Key{},
                         lane.gaps);
        }
    }
}

void ProcessFiler::Run() {
    for (;;) {
        Work work;
        std::vector<Batch> batches;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || !m_ready.empty(); });
            // Stopped with work left only when the load failed: its model is dropped.
            if (m_stop || m_ready.empty()) return;
            work = m_ready.front();
            m_ready.pop_front();
            Stage& stage = work.lane->halves[static_cast<int>(work.half)];
            stage.ready = false;
            stage.busy = true;
            batches.swap(stage.queued);
        }
        bool failed = false;
        try {
            if (work.half == Half::Process) {
                FileProcessHalf(*work.lane, batches);
            } else {
                FileThreadHalf(*work.lane, batches);
            }
        } catch (...) {
            failed = true;
            if (CBSFNAnalysis* bsfn = work.lane->process->m_bsfnAnalysis.Get())
                bsfn->m_deferred = nullptr;
            std::lock_guard lock(m_mutex);
            if (!m_error) m_error = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            Lane& lane = *work.lane;
            lane.halves[static_cast<int>(work.half)].busy = false;
            if (work.half == Half::Process && !failed) {
                auto& next = lane.halves[static_cast<int>(Half::Threads)].queued;
                for (Batch& b : batches)
                    next.push_back(std::move(b));
                MakeReady(lane, Half::Threads);
            } else {
                m_waiting -= CountOf(batches);  // filed, or given up after a failure
            }
            MakeReady(lane, work.half);
            RetireIfIdle(lane);
        }
        m_idle.notify_all();
    }
}

}  // namespace sondar
