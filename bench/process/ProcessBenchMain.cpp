// sondar-process-bench --agent LIB [--runs N] [--name IMAGE] [--expect ROWS]
// Times Refresh() of the JDE Processes pane over the machine's /proc with the
// real agent library: every process enumerated, every agent call and file
// size included. Prints the rows, the messages and the median, fastest and
// slowest refresh; exits 1 when the median is 0.5 s or more (or fewer rows
// than expected are listed), 2 on an error.

#include "app/Libraries.h"
#include "models/ProcessRowsModel.h"
#include "panes/ProcessesPane.h"
#include "process/ProcessImages.h"
#include "resources/ImageStrips.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace sondar;
using namespace sondar::gui;

namespace {

class CCountingNotifier final : public INotifier {
public:
    void Notify(std::string_view text, std::string_view) override {
        if (m_count++ < 3) std::fprintf(stderr, "message: %.*s\n", int(text.size()), text.data());
    }
    int m_count = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    InitResources();
    const char* agentPath = nullptr;
    const char* name = "activconsole.exe";
    int runs = 11;
    int expect = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--agent") == 0)
            agentPath = argv[i + 1];
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--name") == 0)
            name = argv[i + 1];
        else if (std::strcmp(argv[i], "--expect") == 0)
            expect = std::atoi(argv[i + 1]);
    }
    if (agentPath == nullptr) {
        std::fprintf(stderr, "usage: %s --agent LIB [--runs N] [--name IMAGE] [--expect ROWS]\n",
                     argv[0]);
        return 2;
    }
    CDlopenLoader loader;
    int error = 0;
    QString reason;
    const std::unique_ptr<ILibrary> agent =
        loader.Load(QString::fromLocal8Bit(agentPath), error, reason);
    void* procInfo = agent ? agent->Resolve("JDEGetSetProcInfo", error) : nullptr;
    if (procInfo == nullptr) {
        std::fprintf(stderr, "%s: %s\n", agentPath, qPrintable(reason));
        return 2;
    }

    CSondarSettings watched;
    watched.m_autoRefresh = false;
    watched.m_jdeApps = {{name, true}};
    const CProgramSettings settings(watched);
    CCountingNotifier notifier;
    CProcessesPane pane(settings, nullptr);
    pane.SetNotifier(&notifier);
    pane.SetAgent({reinterpret_cast<JDEGetSetProcInfoFn>(procInfo)});

    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        pane.Refresh();
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // The first refresh also asks every process for its sign-on.
    const double first = seconds.front();
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    std::printf("processes on the machine: %zu\n", ListProcesses().size());
    std::printf("rows listed (%s): %d\n", name, pane.Rows().Count());
    std::printf("messages: %d over %d refreshes\n", notifier.m_count, runs);
    std::printf("first refresh (sign-on asked too): %.4f s\n", first);
    std::printf("refresh: median %.4f s, fastest %.4f s, slowest %.4f s (%d runs)\n", median,
                seconds.front(), seconds.back(), runs);
    if (pane.Rows().Count() < expect) {
        std::printf("fewer rows than the %d expected\n", expect);
        return 1;
    }
    const bool met = median < 0.5;
    std::printf("target: under 0.5 s: %s\n", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
