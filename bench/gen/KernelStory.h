#pragma once
// What one kernel log thread writes: episodes of messages queued per thread, so
// the threads of a log can be interleaved line by line.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "Random.h"
#include "Vocabulary.h"

namespace sondar::gen {

struct KernelThread {
    std::uint32_t pid = 0;
    std::uint32_t tid = 0;
    std::uint32_t jobNumber = 0;
    std::string_view name;  // the thread-name column
    std::string_view user;
    const Application* app = nullptr;
    std::deque<std::string> queue;  // messages still to be written
    std::uint64_t readyAt = 0;      // the user thinks until then
    bool started = false;
};

class KernelStory {
public:
    // `sqlHeavy`: mostly table I/O with long statements, and calls with many parameters.
    explicit KernelStory(Rng& rng, bool sqlHeavy = false) : m_rng(rng), m_sqlHeavy(sqlHeavy) {}
    // Queues the thread's next episode (its session start first).
    void NextEpisode(KernelThread& t);

private:
    struct ParamValue {
        const Parameter* param;
        std::string value;
    };

    void Say(KernelThread& t, std::string message) { t.queue.push_back(std::move(message)); }
    void Call(KernelThread& t, int level, std::string_view caller, std::string_view bsfn);
    void Body(KernelThread& t, int level, std::string_view bsfn);
    void ParamLines(KernelThread& t, const char* direction, const std::vector<ParamValue>& v);
    std::string Value(const Parameter& p);
    void TableIo(KernelThread& t);
    void Cache(KernelThread& t);
    void CacheCompletion(KernelThread& t, std::uint32_t handle, std::string_view instance, int recs,
                         int curs, std::string_view what);
    void EventRule(KernelThread& t);
    void Error(KernelThread& t);
    void Misc(KernelThread& t);

    Rng& m_rng;
    bool m_sqlHeavy;
};

}  // namespace sondar::gen
