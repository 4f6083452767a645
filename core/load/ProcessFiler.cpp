#include "load/ProcessFiler.h"

#include <algorithm>

#include "model/Process.h"

namespace sondar {
namespace {

// The reader waits when this many entries are queued, so queues stay small.
constexpr std::size_t kMostWaiting = 1 << 18;
// Lanes kept when idle; beyond that an idle lane goes.
constexpr std::size_t kLanesKept = 1024;
// The reader waits, too, while this many processes have entries queued: a log
// of one-line processes would otherwise hold a lane for each of the
// kMostWaiting entries.
constexpr std::size_t kMostLanes = 1 << 14;
// How far ahead of the entry being filed its successors are fetched.
constexpr std::size_t kAhead = 8;
// A filing thread takes several stages at once while they hold fewer entries
// than this between them (a log of many small processes), up to kMostTaken.
constexpr std::size_t kFewEntries = 256;
constexpr std::size_t kMostTaken = 256;

template <class Batch>
std::size_t CountOf(const std::vector<Batch>& batches) {
    std::size_t n = 0;
    for (const auto& b : batches)
        n += b.entries.size();
    return n;
}

// The batch's entry at `i`, its place in the model's list set.
template <class Batch>
CLogDetail* Placed(const Batch& batch, std::size_t i) {
    // The entries come from another core's cache: ask for them ahead.
    if (i + kAhead < batch.entries.size()) __builtin_prefetch(batch.entries[i + kAhead]);
    CLogDetail* e = batch.entries[i];
    e->m_index = batch.base + static_cast<std::uint32_t>(e - batch.first);
    return e;
}

}  // namespace

ProcessFiler::ProcessFiler(unsigned threads, ProcessFiling filing)
    : m_filing(filing), m_threadCount(std::max(threads, 1u)) {
    for (std::size_t i = 0; i < m_threadCount; ++i)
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

bool ProcessFiler::MakeReady(Lane& lane, Half half) {
    Stage& stage = lane.halves[static_cast<int>(half)];
    if (stage.queued.empty() || stage.ready || stage.busy) return false;
    stage.ready = true;
    m_ready.push_back({&lane, half});
    return true;
}

void ProcessFiler::RetireIfIdle(Lane& lane) {
    // The lanes of an ordinary log's few processes stay for the whole load.
    if (m_lanes.size() <= kLanesKept) return;
    for (const Stage& stage : lane.halves)
        if (!stage.queued.empty() || stage.ready || stage.busy) return;
    m_gaps.insert(m_gaps.end(), lane.gaps.begin(), lane.gaps.end());
    m_lanes.erase(lane.process);
}

void ProcessFiler::WaitForRoom(std::unique_lock<std::mutex>& lock) {
    m_idle.wait(
        lock, [&] { return (m_waiting < kMostWaiting && m_lanes.size() < kMostLanes) || m_error; });
    // A filing thread failed: the load stops feeding them and fails too.
    if (m_error) std::rethrow_exception(m_error);
}

bool ProcessFiler::Queue(CProcess& process, std::vector<CLogDetail*> entries,
                         std::vector<CBSFNAnalysis::Key> keys, const CLogDetail* first,
                         std::uint32_t base) {
    if (entries.empty()) return false;
    auto [slot, added] = m_lanes.try_emplace(&process);
    Lane& lane = slot->second;
    if (added) lane.process = &process;  // read by filing threads without the lock
    m_waiting += entries.size();
    const bool keysGiven = !keys.empty();
    lane.halves[static_cast<int>(Half::Process)].queued.push_back(
        {std::move(entries), first, base, {}, std::move(keys), keysGiven});
    return MakeReady(lane, Half::Process);
}

void ProcessFiler::Add(CProcess& process, std::vector<CLogDetail*> entries, const CLogDetail* first,
                       std::uint32_t base) {
    if (entries.empty()) return;
    bool ready = false;
    {
        std::unique_lock lock(m_mutex);
        WaitForRoom(lock);
        ready = Queue(process, std::move(entries), {}, first, base);
    }
    if (ready) m_wake.notify_one();
}

void ProcessFiler::AddAll(std::vector<Piece>& pieces, const CLogDetail* first, std::uint32_t base) {
    std::size_t ready = 0;
    {
        std::unique_lock lock(m_mutex);
        WaitForRoom(lock);
        for (Piece& piece : pieces)
            ready +=
                Queue(*piece.process, std::move(piece.entries), std::move(piece.keys), first, base)
                    ? 1
                    : 0;
    }
    if (ready > 1) {
        m_wake.notify_all();
    } else if (ready == 1) {
        m_wake.notify_one();
    }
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
        auto given = batch.keys.begin();
        const std::size_t n = batch.entries.size();
        for (std::size_t i = 0; i < n; ++i) {
            CLogDetail* e = Placed(batch, i);
            batch.durations.at = i;
            if (IsBsfn(e->m_kind)) {
                CBSFNAnalysis::Key& key =
                    batch.keysGiven ? *given++ : batch.keys.emplace_back(CBSFNAnalysis::KeyOf(*e));
                // The first call or return makes the analysis, which measures into the batch.
                process.m_bsfnAnalysis.Make(process.Settings()).m_deferred = &batch.durations;
                FileInProcessAnalyses(process, e, key);
            } else {
                CBSFNAnalysis::Key none;
                FileInProcessAnalyses(process, e, none);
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

void ProcessFiler::FileWhole(Lane& lane, std::vector<Batch>& batches) {
    CProcess& process = *lane.process;
    for (Batch& batch : batches) {
        auto given = batch.keys.begin();
        const std::size_t n = batch.entries.size();
        for (std::size_t i = 0; i < n; ++i) {
            CLogDetail* e = Placed(batch, i);
            // As FileInProcess, with the key the reader read when it did.
            CBSFNAnalysis::Key key;
            if (IsBsfn(e->m_kind)) key = batch.keysGiven ? *given++ : CBSFNAnalysis::KeyOf(*e);
            FileInProcessAnalyses(process, e, key);
            FileInThread(process, e, key, lane.gaps);
        }
    }
}

void ProcessFiler::Take(std::vector<Taken>& taken) {
    // Stages are shared out: a thread takes no more than its part of those ready.
    const std::size_t part = std::max<std::size_t>(1, m_ready.size() / m_threadCount);
    const std::size_t most = std::min(part, kMostTaken);
    std::size_t entries = 0;
    while (!m_ready.empty() && taken.size() < most && (taken.empty() || entries < kFewEntries)) {
        Taken& t = taken.emplace_back();
        t.work = m_ready.front();
        m_ready.pop_front();
        Stage& stage = t.work.lane->halves[static_cast<int>(t.work.half)];
        stage.ready = false;
        stage.busy = true;
        t.batches.swap(stage.queued);
        entries += CountOf(t.batches);
    }
    // Filing a process whole touches each entry once instead of twice, on one
    // thread. Its halves are filed apart only when the filing is behind and no
    // other stage waits, so that a second thread can take the thread half.
    if (m_filing == ProcessFiling::Halves) return;
    const bool behind = m_waiting >= kMostWaiting / 2;
    if (m_filing == ProcessFiling::AsTheLoadGoes && behind && m_ready.empty()) return;
    for (Taken& t : taken) {
        const Stage& threads = t.work.lane->halves[static_cast<int>(Half::Threads)];
        t.whole = t.work.half == Half::Process && threads.queued.empty() && !threads.ready &&
                  !threads.busy;
    }
}

void ProcessFiler::Finish(Taken& t) {
    Lane& lane = *t.work.lane;
    lane.halves[static_cast<int>(t.work.half)].busy = false;
    if (t.work.half == Half::Process && !t.whole && !t.failed) {
        auto& next = lane.halves[static_cast<int>(Half::Threads)].queued;
        if (next.empty()) {
            next.swap(t.batches);  // most often: no allocation at all
        } else {
            for (Batch& b : t.batches)
                next.push_back(std::move(b));
        }
        MakeReady(lane, Half::Threads);
    } else {
        m_waiting -= CountOf(t.batches);  // filed, or given up after a failure
    }
    MakeReady(lane, t.work.half);
    // Last: a lane with another stage taken in this round is not idle yet.
    RetireIfIdle(lane);
}

void ProcessFiler::Run() {
    std::vector<Taken> taken;
    for (;;) {
        taken.clear();
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || !m_ready.empty(); });
            // Stopped with work left only when the load failed: its model is dropped.
            if (m_stop || m_ready.empty()) return;
            Take(taken);
        }
        for (Taken& t : taken) {
            try {
                if (t.whole) {
                    FileWhole(*t.work.lane, t.batches);
                } else if (t.work.half == Half::Process) {
                    FileProcessHalf(*t.work.lane, t.batches);
                } else {
                    FileThreadHalf(*t.work.lane, t.batches);
                }
            } catch (...) {
                t.failed = true;
                if (CBSFNAnalysis* bsfn = t.work.lane->process->m_bsfnAnalysis.Get())
                    bsfn->m_deferred = nullptr;
                std::lock_guard lock(m_mutex);
                if (!m_error) m_error = std::current_exception();
            }
        }
        std::size_t ready = 0;
        {
            std::lock_guard lock(m_mutex);
            const std::size_t before = m_ready.size();
            for (Taken& t : taken)
                Finish(t);
            ready = m_ready.size() - before;
        }
        if (ready > 1) {
            m_wake.notify_all();
        } else if (ready == 1) {
            m_wake.notify_one();
        }
        m_idle.notify_all();
    }
}

}  // namespace sondar
