// Times one agent call (JDEGetSetProcInfo, mode 1) to a live jde-sim: starts
// the simulator, makes the calls one after another and prints the median.
// With IDLE and BUSY it first surrounds the simulator with other clients of
// the same user: IDLE connections that never send a request (reopened when
// the simulator closes them) and BUSY clients that send one request after
// another, each on a new connection: a mix of cheap requests and small
// batches, or with "batch" only batches of a whole reply body.
//
//   sondar-agent-bench JDE_SIM [CALLS [IDLE BUSY [mixed|batch]]]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "E1Agent.h"
#include "Protocol.h"
#include "RuntimeDir.h"
#include "Socket.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace sondar::agent;

// The simulator is told to make kBigRecords records with --big-cache, and Busy() takes its start
// positions modulo the same number, so the two stay in step only through this constant.
constexpr std::uint64_t kBigCache = 0x0A4B0010;
constexpr std::uint64_t kBigRecords = 3000;

// Returns the call's own result, where main() takes 0 as success. The file name and the tracing
// flag are thrown away, since only the time and the success of the call matter here.
std::int32_t ReadDebug(std::uint32_t pid) {
    char16_t file[kAgentDebugFileUnits] = {};
    std::int32_t tracing = 0;
    return JDEGetSetProcInfo(pid, file, nullptr, nullptr, nullptr, kProcInfoReadDebug, &tracing);
}

// The other clients, running until destroyed.
class Load {
public:
    // One thread holds all the idle connections, while each busy client gets a thread of its own.
    // With both counts at 0 no thread starts and the object does nothing.
    Load(const std::string& endpoint, int idle, int busy, bool batchOnly)
        : m_endpoint(endpoint), m_batchOnly(batchOnly) {
        if (idle > 0) m_threads.emplace_back([this, idle] { KeepIdle(idle); });
        for (int i = 0; i < busy; ++i)
            m_threads.emplace_back([this, i] { Busy(i); });
    }
    // The flag must be set before the joins, as the loops end on nothing else. A thread sees it
    // only between steps, so this can wait for a poll of 20 ms or for a request still inside its
    // deadlines.
    ~Load() {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    // The counters are atomic, so they can be read while the clients still run; the value is then
    // a snapshot.
    long Replies() const { return m_replies; }
    long Reopened() const { return m_reopened; }

private:
    // The error code is dropped: a caller learns of a failure only from the descriptor it gets
    // back.
    UniqueFd Connect() const {
        int error = 0;
        return ConnectUnix(m_endpoint, Clock::now() + std::chrono::seconds(2), error);
    }

    void KeepIdle(int count) {
        std::vector<UniqueFd> fds;
        for (int i = 0; i < count; ++i)
            fds.push_back(Connect());
        std::vector<pollfd> polled(fds.size());
        while (!m_stop) {
            // Rebuilt on every pass, because a reopened connection can have another descriptor
            // number than the one polled before.
            for (std::size_t i = 0; i < fds.size(); ++i)
                polled[i] = {fds[i].Get(), POLLIN, 0};
            // The short timeout bounds how long a stop goes unnoticed when no connection has any
            // event.
            if (poll(polled.data(), polled.size(), 20) <= 0) continue;
            // The simulator gave up on it: another silent one takes its place.
            for (std::size_t i = 0; i < fds.size(); ++i)
                if (polled[i].revents != 0) {
                    // Nothing was ever asked on this connection, so an event on it is taken as its
                    // end and not as a reply to read. The assignment drops the old descriptor for
                    // the new one.
                    fds[i] = Connect();
                    ++m_reopened;
                }
        }
    }

    void Busy(int client) {
        // Starting at the client's number staggers the mix: in mixed mode client 0 begins with
        // kind 0, client 1 with kind 1 and client 2 with kind 2.
        for (std::uint64_t turn = static_cast<std::uint64_t>(client); !m_stop; ++turn) {
            const UniqueFd fd = Connect();
            // A failed connection uses up its turn and is not counted as a reply.
            if (!fd.Valid()) continue;
            Frame request;
            BodyWriter body;
            const int kind = m_batchOnly ? 2 : static_cast<int>(turn % 3);
            if (kind == 0) {
                request.op = static_cast<std::uint16_t>(Op::ReadDebug);
            } else if (kind == 1) {
                request.op = static_cast<std::uint16_t>(Op::CacheFetchBatch);
                body.U64(kBigCache);
                // Spreads the requests over the cache while staying below kBigRecords: turn 1
                // gives 37, and turn 100 gives 3700 % 3000 = 700.
                body.U64(turn * 37 % kBigRecords);
                body.U32(8);
            } else {
                request.op = static_cast<std::uint16_t>(Op::CacheFetchBatch);
                body.U64(kBigCache);
                body.U64(turn * 37 % kBigRecords);
                body.U32(1000);
            }
            request.body = body.Take();
            // One deadline covers both the write and the read, so a whole exchange gets 2 s, not 2
            // s for each half.
            const Deadline deadline = Clock::now() + std::chrono::seconds(2);
            Frame reply;
            if (WriteFrame(fd.Get(), request, deadline) == FrameResult::Ok &&
                ReadFrame(fd.Get(), deadline, reply) == FrameResult::Ok)
                ++m_replies;
        }
    }

    const std::string m_endpoint;
    const bool m_batchOnly;
    // Set once by the destructor and read by every client thread, hence atomic.
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_replies{0};
    std::atomic<long> m_reopened{0};
    std::vector<std::thread> m_threads;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s JDE_SIM [CALLS [IDLE BUSY [mixed|batch]]]\n", argv[0]);
        return 2;
    }
    // At least one call is made even for 0 or text that is no number, so the list of times is
    // never empty when the median is picked from it.
    const int calls = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    // IDLE counts only when BUSY is given too; with IDLE alone both stay 0 and the run is an
    // unloaded one.
    const int idle = argc > 4 ? std::max(0, std::atoi(argv[3])) : 0;
    const int busy = argc > 4 ? std::max(0, std::atoi(argv[4])) : 0;
    const bool batchOnly = argc > 5 && std::strcmp(argv[5], "batch") == 0;
    const bool loaded = idle > 0 || busy > 0;
    char log[] = "/tmp/sondar-agent-bench-XXXXXX";
    // Creates the file and puts its final name into the array, which the child then passes on as
    // the log path. Only the name is needed, so the descriptor is closed at once.
    const int logFd = mkstemp(log);
    if (logFd < 0) return 1;
    close(logFd);
    // Converted before the fork, so that the child has only to redirect its output and call execl.
    const std::string records = std::to_string(kBigRecords);
    const pid_t sim = fork();
    if (sim == 0) {
        // Keeps the simulator's standard output out of the printed results; its standard error
        // stays visible.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execl(argv[1], argv[1], "--log", log, "--name", "activconsole.exe", "--big-cache",
              records.c_str(), nullptr);
        // Reached only when execl fails. _exit leaves the parent's copied stdio buffers and exit
        // handlers alone.
        _exit(127);
    }
    const auto pid = static_cast<std::uint32_t>(sim);
    // Waits until the simulator answers, with up to 250 tries and 20 ms after each failed one,
    // about 5 s plus the calls themselves. If it never does, the run goes on and the calls below
    // count as failed.
    for (int i = 0; i < 250 && ReadDebug(pid) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    std::vector<double> ms;
    int failed = 0;
    long replies = 0;
    long reopened = 0;
    {
        const Load load(EndpointPath(RuntimeDirPath(), sim), idle, busy, batchOnly);
        // Gives the other clients time to connect and get going, so that the first timed calls
        // already meet the load.
        if (loaded) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (int i = 0; i < calls; ++i) {
            const auto start = Clock::now();
            if (ReadDebug(pid) != 0) ++failed;
            // The time is taken before the pause below, so the pause is not part of it. Failed
            // calls are timed as well.
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            // Under load the calls are spread out, as a user's refreshes would be.
            if (loaded) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Read inside the block, because the load is gone after it. Leaving the block joins the
        // clients, so none of them is still running when the simulator is ended.
        replies = load.Replies();
        reopened = load.Reopened();
    }
    kill(sim, SIGTERM);
    waitpid(sim, nullptr, 0);
    unlink(log);

    // The median, the percentiles and the maximum are all read by position, so they need this
    // order. With 1000 calls they are the elements 500, 900, 990 and 999.
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    if (loaded)
        std::printf(
            "beside %d idle connections (%ld reopened) and %d busy clients (%s, %ld "
            "replies):\n",
            idle, reopened, busy, batchOnly ? "whole batches" : "mixed", replies);
    std::printf(
        "agent call (mode 1) to a live jde-sim, %d calls: median %.3f ms, p90 %.3f ms, "
        "p99 %.3f ms, max %.3f ms, failed %d\n",
        calls, median, ms[ms.size() * 9 / 10], ms[ms.size() * 99 / 100], ms.back(), failed);
    // Under load the slowest call decides, without load the median does. A single failed call
    // misses the target either way.
    const bool pass = failed == 0 && (loaded ? ms.back() < 50.0 : median < 5.0);
    std::printf("target %s: %s\n", loaded ? "every call < 50 ms" : "median < 5 ms",
                pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
