// sondar-cache-bench: the cache browser's Refresh Data on a big live cache,
// offscreen. Starts jde-sim with N big-cache records in a private runtime
// directory, loads libE1Agent.so (and libjdekrnl.so beside it when there),
// reads the record layout from a .cds file and times, per run, the fetch of
// every record (the browser's fetch loop) and the show (the records into the
// data view's model, a table over it shown and painted). Prints the medians
// with PASS or FAIL against the 2 s bound on fetch + show.
//
//   sondar-cache-bench [--records N] [--runs R] [--agent LIB] JDE_SIM CDS
//
// Exits 0 when the bound holds, 1 when it is missed, 2 on an error.

#include "cache/CacheDS.h"
#include "cache/CacheFetch.h"
#include "cache/CacheRecordsModel.h"
#include "cache/CdsFile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace sondar;
using namespace sondar::gui;

namespace {

constexpr std::uint64_t kBigCacheHandle = 0x0A4B0010;
constexpr double kBoundSeconds = 2.0;

struct Options {
    int records = 100000;
    int runs = 5;
    std::string agent = SONDAR_AGENT_LIBRARY;
    std::string sim;
    std::string cds;
};

bool ParseArguments(int argc, char** argv, Options& options) {
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--records" && i + 1 < argc)
            options.records = std::max(1, std::atoi(argv[++i]));
        else if (a == "--runs" && i + 1 < argc)
            options.runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--agent" && i + 1 < argc)
            options.agent = argv[++i];
        else
            rest.push_back(a);
    }
    if (rest.size() != 2) return false;
    options.sim = rest[0];
    options.cds = rest[1];
    return true;
}

// A private runtime directory and a jde-sim in it, ended and removed in every case.
class Simulator {
public:
    Simulator(const std::string& sim, int records) {
        char dir[] = "/tmp/sondar-cache-bench-XXXXXX";
        if (mkdtemp(dir) == nullptr) return;
        m_dir = dir;
        setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
        const std::string log = m_dir + "/jde.log";
        const std::string count = std::to_string(records);
        m_pid = fork();
        if (m_pid == 0) {
            // The simulator must not outlive a bench that is killed.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            execl(sim.c_str(), sim.c_str(), "--log", log.c_str(), "--tracing", "off", "--big-cache",
                  count.c_str(), nullptr);
            _exit(127);
        }
    }
    ~Simulator() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 250 && waitpid(m_pid, &status, WNOHANG) != m_pid; ++i) {
                if (i == 249) {
                    kill(m_pid, SIGKILL);
                    waitpid(m_pid, &status, 0);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        std::error_code ignored;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ignored);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    std::uint32_t Pid() const { return m_pid > 0 ? std::uint32_t(m_pid) : 0; }

private:
    std::string m_dir;
    pid_t m_pid = -1;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Run(const Options& options) {
    CCacheDS structure;
    std::string error;
    if (!LoadCdsFile(options.cds, structure, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const std::int32_t recordSize = CheckedRecordSize(structure, error);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", options.cds.c_str(), error.c_str());
        return 2;
    }
    void* agent = dlopen(options.agent.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto fetch =
        agent ? reinterpret_cast<JDECacheFetchProcessorFn>(dlsym(agent, "JDECacheFetchProcessor"))
              : nullptr;
    if (fetch == nullptr) {
        std::fprintf(stderr, "%s: %s\n", options.agent.c_str(), dlerror());
        return 2;
    }
    const std::string kernel =
        std::filesystem::path(options.agent).replace_filename("libjdekrnl.so").string();
    void* formatter = dlopen(kernel.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto format =
        formatter ? reinterpret_cast<FormatMathNumericFn>(dlsym(formatter, "FormatMathNumeric"))
                  : nullptr;

    const Simulator sim(options.sim, options.records);
    std::vector<unsigned char> probe(100);
    bool ready = false;
    for (int i = 0; i < 250 && !ready; ++i) {
        std::uint64_t cursor = 0;
        ready = sim.Pid() != 0 &&
                fetch(sim.Pid(), kBigCacheHandle, &cursor, probe.data(), 100, kCacheCheck) == 0;
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ready) {
        std::fprintf(stderr, "%s: the simulator did not answer\n", options.sim.c_str());
        return 2;
    }

    std::vector<double> fetchSeconds, showSeconds, totalSeconds;
    for (int run = 0; run < options.runs; ++run) {
        CCacheRecordsModel model(format);
        model.SetStructure(structure);
        QElapsedTimer timer;
        timer.start();
        FetchedRecords records;
        if (FetchRecords(fetch, sim.Pid(), kBigCacheHandle, recordSize, records) !=
                FetchResult::Fetched ||
            records.m_count != std::size_t(options.records)) {
            std::fprintf(stderr, "run %d: fetched %zu records of %d\n", run + 1, records.m_count,
                         options.records);
            return 2;
        }
        const double fetched = double(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        model.SetRecords(std::move(records));
        QTableView view;
        view.resize(1600, 900);
        view.setModel(&model);
        view.show();
        QApplication::processEvents();
        // grab() paints the whole view now, every visible cell decoded.
        const QPixmap painted = view.grab();
        const double shown = double(timer.nsecsElapsed()) / 1e9;
        if (painted.isNull()) {
            std::fprintf(stderr, "run %d: the view did not paint\n", run + 1);
            return 2;
        }
        std::printf("run %d: fetch %.3f s, show %.3f s\n", run + 1, fetched, shown);
        fetchSeconds.push_back(fetched);
        showSeconds.push_back(shown);
        totalSeconds.push_back(fetched + shown);
    }
    const double total = Median(totalSeconds);
    std::printf(
        "%d records of %d bytes (%zu members), median of %d runs: fetch %.3f s, show %.3f "
        "s, fetch + show %.3f s\n",
        options.records, recordSize, structure.Members().size(), options.runs, Median(fetchSeconds),
        Median(showSeconds), total);
    const bool pass = total < kBoundSeconds;
    std::printf("target fetch + show < %.1f s: %s\n", kBoundSeconds, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--records N] [--runs R] [--agent LIB] JDE_SIM CDS\n",
                     argv[0]);
        return 2;
    }
    return Run(options);
}
