// Times one agent call (JDEGetSetProcInfo, mode 1) to a live jde-sim: starts
// the simulator, makes the calls one after another and prints the median.
//
//   sondar-agent-bench JDE_SIM [CALLS]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "E1Agent.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int32_t ReadDebug(std::uint32_t pid) {
    char16_t file[kAgentDebugFileUnits] = {};
    std::int32_t tracing = 0;
    return JDEGetSetProcInfo(pid, file, nullptr, nullptr, nullptr, kProcInfoReadDebug, &tracing);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s JDE_SIM [CALLS]\n", argv[0]);
        return 2;
    }
    const int calls = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    char log[] = "/tmp/sondar-agent-bench-XXXXXX";
    const int logFd = mkstemp(log);
    if (logFd < 0) return 1;
    close(logFd);
    const pid_t sim = fork();
    if (sim == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execl(argv[1], argv[1], "--log", log, "--name", "activconsole.exe", nullptr);
        _exit(127);
    }
    const auto pid = static_cast<std::uint32_t>(sim);
    for (int i = 0; i < 250 && ReadDebug(pid) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    std::vector<double> ms;
    int failed = 0;
    for (int i = 0; i < calls; ++i) {
        const auto start = Clock::now();
        if (ReadDebug(pid) != 0) ++failed;
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    kill(sim, SIGTERM);
    waitpid(sim, nullptr, 0);
    unlink(log);

    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf(
        "agent call (mode 1) to a live jde-sim, %d calls: median %.3f ms, p90 %.3f ms, "
        "max %.3f ms, failed %d\n",
        calls, median, ms[ms.size() * 9 / 10], ms.back(), failed);
    const bool pass = failed == 0 && median < 5.0;
    std::printf("target median < 5 ms: %s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
