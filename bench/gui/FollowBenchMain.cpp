// sondar-follow-bench: following a log that grows by a fixed number of lines
// a second, in the desktop program, offscreen.
//
//   sondar-follow-bench [--rate LINES] [--seconds S] [--start BYTES] [--log PATH]
//                       [--busy ENTRIES]
//
// Writes a kernel debug log of the generator's (BYTES of it, 4 MiB unless
// given, before the program opens it), opens it, selects its busiest thread,
// turns Follow on and appends LINES lines a second (10,000 unless given) for
// S seconds (20) from a thread of its own, in a hundred writes a second.
// With --busy the log is one thread of nested calls that holds ENTRIES
// entries when it is opened, and every line appended is that thread's.
// Then prints each figure with its bound and PASS or FAIL: the longest step's
// work on the UI thread (filing, tree, detail view and panes; under 50 ms)
// and the longest time from a line's write to its being in the model on show
// (under 2 s). Exits 0 when both hold, 1 when one is missed, 2 on an error.

#include "BenchSupport.h"
#include "documents/FollowJob.h"
#include "documents/LogDocument.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "frame/SettingsStore.h"
#include "model/LogModel.h"
#include "resources/ImageStrips.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include "KernelLog.h"
#include "LogWriter.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace sondar;
using namespace sondar::gui;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kStepBoundMs = 50;
constexpr double kLagBoundSeconds = 2;

struct Options {
    long rate = 10000;
    double seconds = 20;
    std::uint64_t start = 4 << 20;
    QString log;
    std::uint64_t busy = 0;
};

// One thread's nested calls, `lines` lines, a few microseconds apart.
std::string BusyThread(std::uint64_t lines) {
    static const char* const kMessages[] = {
        "Calling Business function F4211Edit from Level 1 for JDE. Application Name [P4210], "
        "Version [ZJDE0001] (BSFNLevel = 1)",
        " IN->[  1] mnOrder                          [4711]",
        " Calling Business function GetUDC from F4211Edit for JDE. Application Name [P4210], "
        "Version [ZJDE0001] (BSFNLevel = 2)",
        " SELECT * FROM PRODDTA.F0005 WHERE ( DRSY = '00' )",
        " Exiting DBPerformRequest with Success",
        " Return value is 0 for GetUDC. (BSFNLevel = 2)",
        "Return value is 0 for F4211Edit. (BSFNLevel = 1)"};
    std::string text =
        "Sep 22 09:59:59.000000 - 100/7 WRK:Starting jdeCallObject              \tEntering "
        "JDB_InitUser with (MANUAL commit mode)\n";
    text.reserve(lines * 170);
    char line[400];
    for (std::uint64_t i = 0; i < lines; ++i) {
        const std::uint64_t us = 36'000'000'000ULL + i * 3;
        std::snprintf(
            line, sizeof line,
            "Sep 22 %02u:%02u:%02u.%06u - 100/7 WRK:Starting jdeCallObject              \t%s\n",
            unsigned(us / 3'600'000'000ULL), unsigned(us / 60'000'000 % 60),
            unsigned(us / 1'000'000 % 60), unsigned(us % 1'000'000), kMessages[i % 7]);
        text += line;
    }
    return text;
}

std::optional<Options> ParseArguments(const QStringList& arguments) {
    Options options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (i + 1 >= arguments.size()) return std::nullopt;
        const QString value = arguments[++i];
        bool ok = false;
        if (a == "--rate") {
            options.rate = value.toLong(&ok);
        } else if (a == "--seconds") {
            options.seconds = value.toDouble(&ok);
        } else if (a == "--start") {
            options.start = value.toULongLong(&ok);
        } else if (a == "--busy") {
            options.busy = value.toULongLong(&ok);
        } else if (a == "--log") {
            options.log = value;
            ok = true;
        }
        if (!ok) return std::nullopt;
    }
    if (options.rate <= 0 || options.seconds <= 0) return std::nullopt;
    return options;
}

// What the writer appended: when, and up to which offset.
struct Written {
    Clock::time_point at;
    std::uint64_t end;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication application(argc, argv);
    std::optional<Options> options = ParseArguments(QCoreApplication::arguments());
    if (!options) {
        std::fputs(
            "usage: sondar-follow-bench [--rate LINES] [--seconds S] [--start BYTES] "
            "[--log PATH] [--busy ENTRIES]\n",
            stderr);
        return 2;
    }
    InitResources();
    QTemporaryDir home;
    if (!home.isValid() || !QDir::setCurrent(home.path())) {
        std::fputs("cannot make a temporary directory\n", stderr);
        return 2;
    }
    const std::string path = options->log.isEmpty()
                                 ? home.filePath(QStringLiteral("growing.log")).toStdString()
                                 : options->log.toStdString();

    // The lines to write: the start, then a second's worth after another.
    const auto lines = static_cast<std::size_t>(double(options->rate) * options->seconds);
    std::string text;
    if (options->busy > 0) {
        text = BusyThread(options->busy + lines + 1);
        std::size_t at = 0;
        for (std::uint64_t i = 1; i < options->busy; ++i)
            at = text.find('\n', at) + 1;
        options->start = at;
    } else {
        gen::LogWriter out(text, options->start + lines * 200 + (8 << 20));
        gen::WriteKernelLog(out, 7, options->start + lines * 200 + (8 << 20));
    }
    std::size_t startEnd = text.find('\n', options->start) + 1;
    std::vector<std::size_t> lineEnds;
    for (std::size_t at = startEnd; lineEnds.size() < lines; ++at) {
        at = text.find('\n', at);
        if (at == std::string::npos) break;
        lineEnds.push_back(at + 1);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), long(startEnd));

    CSettingsStore store(home.filePath(QStringLiteral("Sondar.ini")));
    CPrintingNotifier notifier;
    CProgramSettings settings(store.LoadSettings());
    CMainFrame frame(store, settings);
    frame.SetNotifier(&notifier);
    frame.show();
    frame.resize(1600, 1000);

    CLogDocument* document = OpenLog(frame, QString::fromStdString(path));
    if (!document) {
        std::fputs("the log did not open\n", stderr);
        return 2;
    }
    // The busiest thread on show: its detail view is filled again at each step.
    const CThread* busiest = nullptr;
    for (const auto& process : document->Model()->m_processes)
        for (const auto& thread : process->m_threads)
            if (!busiest || thread->m_entries.size() > busiest->m_entries.size())
                busiest = thread.get();
    CThreadView& tree = *document->Frame()->ThreadView();
    tree.selectionModel()->setCurrentIndex(
        tree.Tree().IndexOf(busiest),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    std::vector<double> steps;
    std::vector<double> detailSteps;  // the detail view's share of each step
    std::vector<double> lags;
    Clock::time_point stepStart;
    std::mutex mutex;
    std::vector<Written> written;
    std::size_t seen = 0;          // of `written`, the writes already in the model
    CFollowJob* hooked = nullptr;  // the follow whose steps are timed
    const auto hook = [&] {
        CFollowJob* job = document->FollowJob();
        if (!job || job == hooked) return;
        hooked = job;
        QObject::connect(job, &CFollowJob::AboutToGrow, document,
                         [&] { stepStart = Clock::now(); });
    };
    QObject::connect(document, &CLogDocument::ModelGrew, document, [&] {
        const Clock::time_point now = Clock::now();
        steps.push_back(std::chrono::duration<double, std::milli>(now - stepStart).count());
        detailSteps.push_back(document->Frame()->DetailView()->LastGrowMs());
        const std::uint64_t filed = document->Doc().Follow().Cursor().filed;
        std::lock_guard lock(mutex);
        for (; seen < written.size() && written[seen].end <= filed; ++seen)
            lags.push_back(std::chrono::duration<double>(now - written[seen].at).count());
    });
    document->SetFollow(true);
    hook();

    std::atomic<bool> writing{true};
    std::thread writer([&] {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        const std::size_t perTick = std::max<std::size_t>(1, std::size_t(options->rate / 100));
        std::size_t from = startEnd;
        Clock::time_point next = Clock::now();
        for (std::size_t i = 0; i < lineEnds.size(); i += perTick) {
            const std::size_t to = lineEnds[std::min(lineEnds.size() - 1, i + perTick - 1)];
            out.write(text.data() + from, long(to - from));
            out.flush();
            {
                std::lock_guard lock(mutex);
                written.push_back({Clock::now(), to});
            }
            from = to;
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
        writing = false;
    });
    QTimer check;
    QEventLoop following;
    QObject::connect(&check, &QTimer::timeout, [&] {
        hook();
        std::lock_guard lock(mutex);
        if (!writing && seen == written.size()) following.quit();
    });
    check.start(50);
    QTimer::singleShot(int(options->seconds * 1000) + 10000, &following, &QEventLoop::quit);
    following.exec();
    writer.join();

    const bool caughtUp = seen == written.size();
    std::sort(steps.begin(), steps.end());
    const double longestStep = steps.empty() ? 0 : steps.back();
    const double medianStep = steps.empty() ? 0 : steps[steps.size() / 2];
    std::sort(detailSteps.begin(), detailSteps.end());
    const double longestDetail = detailSteps.empty() ? 0 : detailSteps.back();
    const double medianDetail = detailSteps.empty() ? 0 : detailSteps[detailSteps.size() / 2];
    const double longestLag = lags.empty() ? 0 : *std::max_element(lags.begin(), lags.end());
    const bool stepOk = longestStep < kStepBoundMs;
    const bool lagOk = caughtUp && longestLag <= kLagBoundSeconds;
    std::printf(
        "follow: %zu lines in %.0f s (%ld a second), %zu steps, thread on show %zu "
        "entries\n",
        lineEnds.size(), options->seconds, options->rate, steps.size(), busiest->m_entries.size());
    std::printf("%-22s %8.1f ms (median %.1f, bound %.0f)   %s\n", "UI-thread step", longestStep,
                medianStep, kStepBoundMs, stepOk ? "PASS" : "FAIL");
    std::printf("%-22s %8.1f ms (median %.1f)\n", "  of it the detail view", longestDetail,
                medianDetail);
    std::printf("%-22s %8.2f s  (bound %.0f)%s   %s\n", "write to model on show", longestLag,
                kLagBoundSeconds, caughtUp ? "" : ", never caught up", lagOk ? "PASS" : "FAIL");
    return stepOk && lagOk ? 0 : 1;
}
