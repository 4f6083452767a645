#pragma once
// Files kernel log entries on worker threads. Each process is filed in two
// halves, its own analyses first and its threads after, each half on one
// thread at a time and in file order, so up to two threads work on one process
// and several processes are filed at once. Durations the process' analysis
// measures are written by the thread half at the point a line-by-line read
// would write them, and each process keeps its timing gaps apart until the end.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "analysis/BSFNAnalysis.h"
#include "base/LogDetail.h"
#include "model/LoadOptions.h"

namespace sondar {

class CProcess;

class ProcessFiler {
public:
    ProcessFiler(unsigned threads, ProcessFiling filing);
    ~ProcessFiler();
    ProcessFiler(const ProcessFiler&) = delete;
    ProcessFiler& operator=(const ProcessFiler&) = delete;

    // Queues entries of one process, in file order, after those queued before;
    // rethrows what a filing thread threw. They are pieces of a run of entries
    // that starts at `first` and stands at `base` in the model's list: their
    // m_index is set as they are filed.
    void Add(CProcess& process, std::vector<CLogDetail*> entries, const CLogDetail* first,
             std::uint32_t base);
    // One process' entries of a run, for AddAll.
    struct Piece {
        CProcess* process;
        std::vector<CLogDetail*> entries;
        // The keys of its calls and returns, in order (CBSFNAnalysis::KeyOf),
        // when the reader read them; empty: the filing reads them.
        std::vector<CBSFNAnalysis::Key> keys;
    };
    // The same as Add for each piece in turn, under one lock: a run of a
    // thousand one-line processes queues them at the cost of one.
    void AddAll(std::vector<Piece>& pieces, const CLogDetail* first, std::uint32_t base);
    // Waits until every queued entry is filed; rethrows what a filing thread threw.
    void Drain();
    // After Drain: the entries that followed a gap, of every process, in file order.
    std::vector<CLogDetail*> TakeGaps();

private:
    struct Batch {
        std::vector<CLogDetail*> entries;
        const CLogDetail* first;
        std::uint32_t base;
        CBSFNAnalysis::DeferredDurations durations;  // from the process half
        // The keys of the batch's calls and returns in order, read by the process
        // half so the thread half does not read their text again, or given.
        std::vector<CBSFNAnalysis::Key> keys;
        bool keysGiven = false;
    };
    enum class Half { Process, Threads };
    struct Stage {
        std::vector<Batch> queued;
        bool ready = false;  // in m_ready
        bool busy = false;   // a thread files it now
    };
    struct Lane {
        CProcess* process = nullptr;
        Stage halves[2];  // by Half
        std::vector<CLogDetail*> gaps;
    };
    struct Work {
        Lane* lane;
        Half half;
    };
    // A stage taken from m_ready with what was queued in it. A process half
    // taken while its thread half has nothing to do may be filed whole, both
    // halves entry by entry, as a line-by-line read files it.
    struct Taken {
        Work work;
        std::vector<Batch> batches;
        bool whole = false;
        bool failed = false;
    };
    void Run();
    // Waits while too many entries are queued; rethrows what a filing thread threw.
    void WaitForRoom(std::unique_lock<std::mutex>& lock);
    bool Queue(CProcess& process, std::vector<CLogDetail*> entries,
               std::vector<CBSFNAnalysis::Key> keys, const CLogDetail* first,
               std::uint32_t base);         // with the lock held; true when it made work ready
    bool MakeReady(Lane& lane, Half half);  // with the lock held; true when it did
    void Take(std::vector<Taken>& taken);   // with the lock held
    void Finish(Taken& taken);              // with the lock held
    void RetireIfIdle(Lane& lane);          // with the lock held
    void FileProcessHalf(Lane& lane, std::vector<Batch>& batches);
    void FileThreadHalf(Lane& lane, std::vector<Batch>& batches);
    void FileWhole(Lane& lane, std::vector<Batch>& batches);

    std::mutex m_mutex;
    std::condition_variable m_wake;  // work or stop for the filing threads
    std::condition_variable m_idle;  // fewer entries waiting
    // The processes with entries queued or being filed. Past a thousand lanes
    // one that has none goes, leaving its gaps in m_gaps, so a log of a
    // million processes holds only the lanes of those in flight.
    std::unordered_map<CProcess*, Lane> m_lanes;
    std::vector<CLogDetail*> m_gaps;
    std::deque<Work> m_ready;
    std::size_t m_waiting = 0;  // entries queued and not yet filed
    bool m_stop = false;
    std::exception_ptr m_error;
    ProcessFiling m_filing;
    std::size_t m_threadCount;
    std::vector<std::thread> m_threads;
};

}  // namespace sondar
