#pragma once
// The text search of a model: every classified entry whose message holds a
// text, compared after upper-casing both sides. A search of a large log runs on
// a few threads, reports how far it got and can be stopped from another thread.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/LogDetail.h"
#include "model/EntryList.h"

namespace sondar {

class CLogModel;

struct FindOptions {
    // Threads that search: 0 picks by the machine and the number of entries,
    // 1 searches on the calling thread alone.
    unsigned threads = 0;
    // Set from any thread to end the search early.
    const std::atomic<bool>* stop = nullptr;
    // Called on the calling thread as the search goes on, with the entries
    // searched so far and all of them; last with both equal unless stopped.
    std::function<void(std::size_t searched, std::size_t total)> progress;
    // Entries a thread takes at a time; tests shrink it so small logs take
    // the threaded path.
    std::size_t rangeEntries = 1 << 16;
};

struct FindResult {
    std::vector<CLogDetail*> hits;  // in file order
    std::size_t searched = 0;       // entries searched
    bool stopped = false;           // the stop flag ended it before the last entry
};

// The entries that are not Plain and whose message contains `text`
// (Windows-1252), both upper-cased first; in file order, whatever the threads.
// An empty text finds every entry that is not Plain. A stopped search holds
// the hits of the ranges it searched, in file order (with several threads
// those need not be the first ranges of the log). The entries must not change
// meanwhile; a failure of a searching thread (out of memory) is rethrown here.
FindResult FindEntries(const EntryList& entries, std::string_view text,
                       const FindOptions& options = {});
// Every hit of the model, on the machine's threads.
std::vector<CLogDetail*> FindEntries(const CLogModel& model, std::string_view text);

// The three column texts of a hit, as the Find list shows them: process id,
// thread id and message for a kernel log; user, thread id and message for a JAS log.
struct FindColumns {
    std::string source;        // "%d" process id, or the JAS user
    std::string thread;        // "%d" thread id (0 in JAS logs)
    std::string_view message;  // the stored message, case kept
};
FindColumns FindHitColumns(const CLogModel& doc, const CLogDetail& hit);

}  // namespace sondar
