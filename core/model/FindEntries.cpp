/*
 * Searches the entry list by cutting it into ranges of whole chunks, which the calling thread and
 * its helpers claim through a shared counter. The claiming thread writes a range's hits into that
 * range alone, so hits need no lock. Once the helpers are joined, the hits are strung together in
 * range order, which gives file order whichever thread was faster.
 */
#include "model/FindEntries.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "model/LogModel.h"
#include "platform/Cores.h"
#include "text/NoCaseFinder.h"

namespace sondar {
namespace {

// A run of whole chunks of the entry list, searched by one thread at a time.
struct Range {
    std::size_t firstChunk = 0;
    std::size_t endChunk = 0;
    std::size_t entries = 0;
    std::vector<CLogDetail*> hits;
    // Set after the last entry of the range, so a range that was never claimed or was broken off
    // by an exception does not count as searched.
    bool searched = false;
};

// A range is closed once it holds at least rangeEntries, so it may overshoot by part of a chunk.
// With rangeEntries 100 and chunks of 64, 64 and 128 entries, the first range takes two chunks
// (128 entries) and the second takes the third.
std::vector<Range> CutIntoRanges(const EntryList& entries, std::size_t rangeEntries) {
    std::vector<Range> ranges;
    for (std::size_t c = 0; c < entries.ChunkCount(); ++c) {
        if (ranges.empty() || ranges.back().entries >= rangeEntries) {
            ranges.push_back({c, c, 0, {}, false});
        }
        ranges.back().endChunk = c + 1;
        ranges.back().entries += entries.ChunkEntries(c).size();
    }
    return ranges;
}

constexpr std::size_t kAhead = 16;

void SearchRange(const EntryList& entries, const NoCaseFinder& finder, Range& range) {
    for (std::size_t c = range.firstChunk; c < range.endChunk; ++c) {
        const std::span<CLogDetail> chunk = entries.ChunkEntries(c);
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            // The messages lie elsewhere: ask for one a few entries ahead.
            if (i + kAhead < chunk.size()) __builtin_prefetch(chunk[i + kAhead].m_message.id());
            CLogDetail& e = chunk[i];
            if (e.m_kind != EntryKind::Plain && finder.In(e.m_message.view())) {
                range.hits.push_back(&e);
            }
        }
    }
    range.searched = true;
}

// No more threads than ranges, but at least one even for an empty log, which has no ranges. With 0
// asked for, 20 usable cores and 3 ranges, 20 is clamped to 8 and then cut to 3.
unsigned SearchThreads(const FindOptions& options, std::size_t ranges) {
    unsigned threads = options.threads;
    if (threads == 0) {
        threads = std::clamp(platform::UsableCores(), 1u, 8u);
    }
    return static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(ranges, 1)));
}

// Threads take the ranges in file order, one at a time, until none is left or
// the stop flag is set; the calling thread is one of them and reports progress.
class RangeSearch {
public:
    RangeSearch(const EntryList& entries, const NoCaseFinder& finder, const FindOptions& options,
                std::vector<Range>& ranges)
        : m_entries(entries), m_finder(finder), m_options(options), m_ranges(ranges) {}

    void Run(unsigned threads) {
        std::vector<std::thread> helpers;
        try {
            for (unsigned t = 1; t < threads; ++t)
                helpers.emplace_back([this] { Work(false); });
        } catch (const std::system_error&) {
            // Fewer threads than asked for only make the search slower.
        }
        Work(true);
        // Helpers use this object and the caller's ranges, so they must have ended before an error
        // is rethrown or the results are read. Work keeps its exceptions to itself, so a failed
        // search still gets here.
        for (std::thread& helper : helpers)
            helper.join();
        if (m_error) std::rethrow_exception(m_error);
    }

private:
    // Asked between ranges only: a range once begun is finished, so rangeEntries also decides how
    // quickly a stop takes effect.
    bool Stopped() const {
        return m_failed.load(std::memory_order_relaxed) ||
               (m_options.stop != nullptr && m_options.stop->load(std::memory_order_relaxed));
    }

    void Work(bool reports) {
        try {
            while (!Stopped()) {
                // The atomic add hands an index to one thread only. Relaxed order is enough, as
                // the ranges were cut before the helpers started and their hits are read after the
                // join.
                const std::size_t r = m_next.fetch_add(1, std::memory_order_relaxed);
                if (r >= m_ranges.size()) break;
                SearchRange(m_entries, m_finder, m_ranges[r]);
                // fetch_add returns the sum before this range, hence the second addition.
                const std::size_t done =
                    m_searched.fetch_add(m_ranges[r].entries, std::memory_order_relaxed) +
                    m_ranges[r].entries;
                if (reports && m_options.progress) m_options.progress(done, m_entries.size());
            }
        } catch (...) {
            std::lock_guard lock(m_mutex);
            // The first error is the one kept; the flag makes the other threads quit before their
            // next range.
            if (!m_error) m_error = std::current_exception();
            m_failed = true;
        }
    }

    const EntryList& m_entries;
    const NoCaseFinder& m_finder;
    const FindOptions& m_options;
    std::vector<Range>& m_ranges;
    std::atomic<std::size_t> m_next{0};
    std::atomic<std::size_t> m_searched{0};
    std::atomic<bool> m_failed{false};
    std::mutex m_mutex;
    std::exception_ptr m_error;
};

}  // namespace

FindResult FindEntries(const EntryList& entries, std::string_view text,
                       const FindOptions& options) {
    const NoCaseFinder finder(text);
    std::vector<Range> ranges =
        CutIntoRanges(entries, std::max<std::size_t>(options.rangeEntries, 1));
    RangeSearch(entries, finder, options, ranges).Run(SearchThreads(options, ranges.size()));

    FindResult result;
    std::size_t hits = 0;
    for (const Range& range : ranges)
        hits += range.hits.size();
    result.hits.reserve(hits);
    for (const Range& range : ranges) {
        if (!range.searched) continue;
        result.hits.insert(result.hits.end(), range.hits.begin(), range.hits.end());
        result.searched += range.entries;
    }
    // Judged by what was searched, not by the flag: a stop that arrives after the last range was
    // claimed still leaves a complete result.
    result.stopped = result.searched < entries.size();
    // The other threads may have searched the last ranges: the final figure comes from here.
    if (options.progress) options.progress(result.searched, entries.size());
    return result;
}

std::vector<CLogDetail*> FindEntries(const CLogModel& model, std::string_view text) {
    return FindEntries(model.m_entries, text).hits;
}

FindColumns FindHitColumns(const CLogModel& doc, const CLogDetail& hit) {
    FindColumns columns;
    columns.source = doc.m_format == 1 ? std::string(hit.JasUser()) : std::to_string(hit.m_pid);
    columns.thread = std::to_string(hit.m_tid);
    // A view of the entry's stored text, not a copy, so the columns must not outlive that text.
    columns.message = hit.m_message.view();
    return columns;
}

}  // namespace sondar
