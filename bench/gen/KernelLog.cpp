/*
 * Interleaves the stories of many threads into one log, line by line. The loop picks a thread,
 * refills its queue from the story when it is empty, moves the shared clock on and writes one
 * header with one queued message. A single random source, seeded once, feeds the setup, the clock,
 * the story and the choice of thread, so a draw added or moved changes the rest of the log. The
 * loop ends when the writer refuses a line.
 */
#include "KernelLog.h"

#include <algorithm>
#include <array>
#include <vector>

#include "Clock.h"
#include "KernelStory.h"

namespace sondar::gen {
namespace {

constexpr int kProcesses = 20;
constexpr std::uint64_t kMeanLine = 125;  // bytes, to spread the time over the day

std::vector<KernelThread> MakeThreads(Rng& rng) {
    std::vector<KernelThread> threads;
    std::vector<std::uint32_t> pids;
    for (int p = 0; p < kProcesses; ++p) {
        std::uint32_t pid;
        do {
            pid = 1000 + rng.Below(31000);
        } while (std::find(pids.begin(), pids.end(), pid) != pids.end());
        pids.push_back(pid);
        const std::string_view user = rng.Pick(Users());
        const Application* app = &rng.Pick(Applications());
        const int count = rng.Between(2, 6);
        for (int i = 0; i < count; ++i) {
            KernelThread t;
            t.pid = pid;
            // Thread i draws from its own block of 700 ids (i = 0 from 1000 to 1699, i = 1 from
            // 1700 to 2399), so ids cannot clash within a process, though two processes may share
            // one.
            t.tid = 1000 + static_cast<std::uint32_t>(i) * 700 + rng.Below(700);
            t.jobNumber = 10000000 + rng.Below(89999999);
            t.name = ThreadNames()[static_cast<std::size_t>(i) % ThreadNames().size()];
            t.user = user;
            t.app = app;
            threads.push_back(std::move(t));
        }
    }
    return threads;
}

// The next thread to write: mostly the one that wrote last (threads write in bursts),
// else another one that is not waiting for its user.
std::size_t PickThread(Rng& rng, std::vector<KernelThread>& threads, std::size_t current,
                       Clock& clock) {
    if (threads[current].readyAt <= clock.Now() && rng.Percent(80)) return current;
    // Sixteen blind tries can miss a ready thread by chance. The minimum below then finds one
    // whose time has already come, so AdvanceTo may be given a moment in the past.
    for (int tries = 0; tries < 16; ++tries) {
        const std::size_t i = rng.Below(static_cast<std::uint32_t>(threads.size()));
        if (threads[i].readyAt <= clock.Now()) return i;
    }
    // Everyone is thinking: time passes until the first of them goes on.
    auto first = std::min_element(threads.begin(), threads.end(), [](const auto& a, const auto& b) {
        return a.readyAt < b.readyAt;
    });
    clock.AdvanceTo(first->readyAt);
    return static_cast<std::size_t>(first - threads.begin());
}

void AppendHeader(std::string& line, const Clock& clock, const KernelThread& t) {
    AppendF(line, "Sep 22 %02d:%02d:%02d.%06d - %u/%u %.*s\t", clock.Hour(), clock.Minute(),
            clock.Second(), clock.Micro(), t.pid, t.tid, static_cast<int>(t.name.size()),
            t.name.data());
}

}  // namespace

void WriteKernelLog(LogWriter& out, std::uint64_t seed, std::uint64_t size, KernelMix mix) {
    Rng rng(seed);
    // A budget of 125,000,000 bytes stands for about 1,000,000 lines.
    Clock clock(rng, size / kMeanLine);
    std::vector<KernelThread> threads = MakeThreads(rng);
    KernelStory story(rng, mix == KernelMix::Sql);
    std::size_t current = 0;
    std::string line;
    for (;;) {
        current = PickThread(rng, threads, current, clock);
        KernelThread& t = threads[current];
        // NextEpisode has to queue at least one message, because the front is read without another
        // check.
        if (t.queue.empty()) story.NextEpisode(t);
        clock.Tick(rng);
        line.clear();
        AppendHeader(line, clock, t);
        line += t.queue.front();
        t.queue.pop_front();
        if (!out.Emit(line)) return;
        // Between episodes a user sometimes pauses for a few seconds.
        if (t.queue.empty() && rng.Percent(2))
            t.readyAt = clock.Now() + 1'500'000 + rng.Below(6'000'000);
    }
}

}  // namespace sondar::gen
