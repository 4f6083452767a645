// jde-sim: a stand-in for a JDE client program (see --help).
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DebugLogWriter.h"
#include "Endpoint.h"
#include "SimOptions.h"
#include "SondarVersion.h"

using namespace sondar::jdesim;

namespace {

// Runs this program again with argv[0] = name, so /proc/<pid>/cmdline shows
// it; the process id stays, so nothing has been announced under it yet.
[[noreturn]] void RunAs(const std::string& name, int argc, char** argv) {
    std::vector<char*> args{const_cast<char*>(name.c_str())};
    for (int i = 1; i < argc; ++i) {
        // Leaving out the option and its value keeps the new run from finding a name and calling
        // execv again without end: "jde-sim --name abc --rate 50" becomes "abc --rate 50".
        if (std::string(argv[i]) == "--name" && i + 1 < argc) {
            ++i;
            continue;
        }
        args.push_back(argv[i]);
    }
    args.push_back(nullptr);
    execv("/proc/self/exe", args.data());
    // Reached only when execv fails, since on success it does not return.
    std::fprintf(stderr, "jde-sim: cannot run again as %s\n", name.c_str());
    std::exit(1);
}

std::string DefaultLogPath() {
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is passed over like an unset one, so the default path is absolute.
    const std::string dir = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    return dir + "/jde-sim-" + std::to_string(getpid()) + ".log";
}

}  // namespace

int main(int argc, char** argv) {
    SimOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "jde-sim: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("jde-sim " SONDAR_VERSION_TEXT);
        return 0;
    }
    if (!options.name.empty()) RunAs(options.name, argc, argv);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    const std::string base = std::string(argv[0]).substr(std::string(argv[0]).rfind('/') + 1);
    prctl(PR_SET_NAME, base.c_str(), 0, 0, 0);

    // Signals are taken by the main loop alone; the endpoint's thread never sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Must precede Endpoint::Open: a new thread inherits the mask of its creator. A blocked signal
    // stays pending until sigtimedwait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    const bool defaultLog = options.logPath.empty();
    SimState state(defaultLog ? DefaultLogPath() : options.logPath, Utf16(options.user),
                   Utf16(options.environment), options.tracing, options.bigCache);
    DebugLogWriter writer(state, options.user,
                          options.seedGiven ? options.seed : static_cast<std::uint64_t>(getpid()),
                          options.threads);
    if (!writer.Open(defaultLog, error)) {
        std::fprintf(stderr, "jde-sim: %s\n", error.c_str());
        return 1;
    }
    // The endpoint holds a reference to state, so it is declared later and destroyed first.
    const std::unique_ptr<Endpoint> endpoint = Endpoint::Open(state, error);
    if (!endpoint) {
        std::fprintf(stderr, "jde-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("jde-sim %d: log %s, endpoint %s\n", getpid(), state.logPath.c_str(),
                endpoint->Path().c_str());
    // Into a pipe or file stdout is fully buffered, and the loop below would hold this line back.
    std::fflush(stdout);

    constexpr long kTickMicros = 50'000;
    long owed = 0;  // millionths of a line carried to the next tick
    for (;;) {
        // At rate 30 a tick adds 1,500,000: one line is written and 500,000 carried, so the next
        // tick writes two.
        owed += static_cast<long>(options.rate) * kTickMicros;
        writer.Write(static_cast<int>(owed / 1'000'000));
        owed %= 1'000'000;
        timespec tick{0, kTickMicros * 1000};
        // Also the pause between ticks: on timeout it returns -1 and the loop goes on.
        const int signo = sigtimedwait(&stopSignals, nullptr, &tick);
        if (signo == SIGTERM || signo == SIGINT) break;
    }
    // Returning, rather than calling exit, runs the endpoint's destructor, which removes the
    // socket file.
    return 0;
}
