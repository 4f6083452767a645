// sondar-gui-bench: the desktop program's response on one big log, offscreen.
//
//   sondar-gui-bench [--cli-seconds S] [--find TEXT] LOG
//
// In one run it times the open of LOG (from the open command to the thread
// tree painted, the load on its worker included), the selection of the busiest
// thread node and of the busiest process node until the detail view has
// painted its rows, and a Find until the hit list has painted; then it reads
// the peak memory. Each figure is printed with its bound and PASS or FAIL; the
// open is judged against S, the seconds `sondar-cli report --quiet LOG` takes
// (without --cli-seconds it is only printed). Exits 0 when every bound holds,
// 1 when one is missed, 2 on an error.

#include "BenchSupport.h"
#include "documents/LogDocument.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "frame/SettingsStore.h"
#include "model/LogModel.h"
#include "models/DetailModel.h"
#include "models/FindModel.h"
#include "panes/FindPane.h"
#include "panes/PaneSet.h"
#include "resources/ImageStrips.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <optional>

using namespace sondar;
using namespace sondar::gui;

namespace {

// A factor on the command-line time, not seconds: with S = 10 the open may take 13 seconds.
constexpr double kOpenToCli = 1.3;
constexpr double kThreadSeconds = 0.5;
constexpr double kProcessSeconds = 1.0;
constexpr double kFindSeconds = 0.5;
// Peak memory divided by the size of the log, so the allowance grows with the file.
constexpr double kPeakToFile = 1.6;

struct Options {
    QString log;
    QString find = QStringLiteral("f4211fs");
    std::optional<double> cliSeconds;
};

// Returns nothing for an unknown option, a second log, a bad number or no log at all. An option
// given last, without its value, fails both hasValue tests and is refused because it starts with a
// dash.
std::optional<Options> ParseArguments(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (arg == QLatin1String("--find") && hasValue) {
            // Steps over the value as it is read, so a search text may itself start with a dash.
            options.find = arguments[++i];
        } else if (arg == QLatin1String("--cli-seconds") && hasValue) {
            bool ok = false;
            options.cliSeconds = arguments[++i].toDouble(&ok);
            // Zero has to be refused as well, since main divides the open time by this number.
            if (!ok || *options.cliSeconds <= 0) return std::nullopt;
        } else if (!arg.startsWith(QLatin1Char('-')) && options.log.isEmpty()) {
            // Made absolute here because main later changes the current directory, after which a
            // relative path would point into the temporary one.
            options.log = QFileInfo(arg).absoluteFilePath();
        } else {
            return std::nullopt;
        }
    }
    if (options.log.isEmpty()) return std::nullopt;
    return options;
}

// Prints each figure as it is judged and remembers whether one missed its bound. A miss is never
// cleared by a later pass, so the exit code can be taken once at the end.
class CVerdicts {
public:
    void Line(const char* what, double seconds, double bound, const QString& about) {
        // A figure equal to its bound passes.
        const bool ok = seconds <= bound;
        m_failed = m_failed || !ok;
        std::printf("%-16s %8.3f s  (bound %.3f s) %s  %s\n", what, seconds, bound,
                    ok ? "PASS" : "FAIL", qPrintable(about));
    }
    // The same judgement for a figure without a unit; both methods feed the one flag.
    void Ratio(const char* what, double ratio, double bound, const QString& about) {
        const bool ok = ratio <= bound;
        m_failed = m_failed || !ok;
        std::printf("%-16s %8.2f    (bound %.2f)   %s  %s\n", what, ratio, bound,
                    ok ? "PASS" : "FAIL", qPrintable(about));
    }
    bool Failed() const { return m_failed; }

private:
    bool m_failed = false;
};

double Seconds(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e9;
}

// Selects a node of the thread tree as a click does; the detail view fills on
// the selection and is then painted once.
void SelectNode(CLogDocument& document, const TreeItem& item) {
    CThreadView& tree = *document.Frame()->ThreadView();
    tree.selectionModel()->setCurrentIndex(
        tree.Tree().IndexOf(item), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // repaint() paints before it returns, whereas update() would only queue the work, and the
    // caller's clock would stop before the rows were drawn.
    document.Frame()->DetailView()->viewport()->repaint();
}

// Adds up the threads on every call, so main calls it only outside the timed stretches.
std::size_t EntriesOf(const CProcess& process) {
    std::size_t entries = 0;
    for (const auto& thread : process.m_threads)
        entries += thread->m_entries.size();
    return entries;
}

// The high-water mark of the whole process since it started, Qt and the window included. It never
// falls, so it is read once, after the last measured step.
long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // KiB on Linux
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which chooses its platform plugin as it is built. A
    // platform already set in the environment is kept, so the run can be watched on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication application(argc, argv);
    const std::optional<Options> options = ParseArguments(QCoreApplication::arguments());
    if (!options) {
        std::fputs("usage: sondar-gui-bench [--cli-seconds S] [--find TEXT] LOG\n", stderr);
        return 2;
    }
    const QFileInfo log(options->log);
    if (!log.isFile() || !log.isReadable()) {
        std::fprintf(stderr, "%s: not a readable file\n", qPrintable(options->log));
        return 2;
    }
    InitResources();

    // Fresh settings, and nothing from the starting directory read as the program's.
    QTemporaryDir home;
    if (!home.isValid() || !QDir::setCurrent(home.path())) {
        std::fputs("cannot make a temporary directory for the settings\n", stderr);
        return 2;
    }
    // The temporary directory is declared before the store and the frame and so is destroyed after
    // them; the settings file's directory lasts as long as they do.
    CSettingsStore store(home.filePath(QStringLiteral("Sondar.ini")));
    CPrintingNotifier notifier;
    CProgramSettings settings(store.LoadSettings());
    CMainFrame frame(store, settings);
    // The frame gets a plain pointer, so the notifier is declared before it and outlives it.
    frame.SetNotifier(&notifier);
    frame.show();
    frame.resize(1600, 1000);
    CFindPane& find = *frame.Panes().Find();
    // The pane is shown and pending events are handled before the first clock starts. This keeps
    // its first showing out of the open figure, and the hit list must be visible for the later
    // repaint to draw anything.
    find.show();
    find.raise();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    CLogDocument* document = OpenLog(frame, options->log);
    const double openSeconds = Seconds(clock);
    // A log that does not open ends with 2, not 1: there is no figure to judge.
    if (!document) {
        std::fprintf(stderr, "%s: the program did not show the log\n", qPrintable(options->log));
        return 2;
    }
    const CLogModel& model = document->Doc().Model();
    const CThread* busiestThread = nullptr;
    const CProcess* busiestProcess = nullptr;
    for (const auto& process : model.m_processes) {
        // Only a strictly larger count replaces the choice, so of equals the first in the model
        // wins and repeated runs on a log select the same nodes.
        if (!busiestProcess || EntriesOf(*process) > EntriesOf(*busiestProcess))
            busiestProcess = process.get();
        for (const auto& thread : process->m_threads)
            if (!busiestThread || thread->m_entries.size() > busiestThread->m_entries.size())
                busiestThread = thread.get();
    }
    // One test covers both pointers: a thread can only have been found inside a process, and the
    // first process visited is always taken.
    if (!busiestThread) {
        std::fprintf(stderr, "%s: no process in the log\n", qPrintable(options->log));
        return 2;
    }
    const CDetailModel& detail = document->Frame()->DetailView()->Detail();

    clock.restart();
    SelectNode(*document, busiestThread);
    // The clock is read before the rows are counted, so counting is not part of the figure.
    const double threadSeconds = Seconds(clock);
    const int threadRows = detail.rowCount();

    // The thread's rows are still on show here, so this times the change from that selection to
    // the process.
    clock.restart();
    SelectNode(*document, busiestProcess);
    const double processSeconds = Seconds(clock);
    const int processRows = detail.rowCount();

    // The text is set before the clock restarts; only the triggered search and one paint of the
    // hit list are timed.
    find.Field()->setText(options->find);
    clock.restart();
    find.FindAction()->trigger();
    find.Results()->viewport()->repaint();
    const double findSeconds = Seconds(clock);
    const int hits = find.Hits().rowCount();

    const long peakKiB = PeakKiB();
    const double fileBytes = double(log.size());

    std::printf("log:             %s, %lld bytes (%.1f MiB), %zu entries, %zu processes\n",
                qPrintable(options->log), log.size(), fileBytes / 1048576.0, model.m_entries.size(),
                model.m_processes.size());
    CVerdicts verdicts;
    if (options->cliSeconds) {
        // With S = 4 the bound is 5.2 seconds, and an open of 5 seconds passes with a ratio of
        // 1.25.
        const double bound = kOpenToCli * *options->cliSeconds;
        verdicts.Line("open", openSeconds, bound,
                      QStringLiteral("%1 x sondar-cli %2 s, ratio %3")
                          .arg(kOpenToCli)
                          .arg(*options->cliSeconds, 0, 'f', 3)
                          .arg(openSeconds / *options->cliSeconds, 0, 'f', 2));
    } else {
        std::printf("%-16s %8.3f s  (no bound without --cli-seconds)\n", "open", openSeconds);
    }
    verdicts.Line("busiest thread", threadSeconds, kThreadSeconds,
                  QStringLiteral("pid %1 tid %2, %3 entries, %4 top rows")
                      .arg(busiestThread->m_pid)
                      .arg(busiestThread->m_tid)
                      .arg(busiestThread->m_entries.size())
                      .arg(threadRows));
    verdicts.Line("busiest process", processSeconds, kProcessSeconds,
                  QStringLiteral("pid %1, %2 threads, %3 entries, %4 top rows")
                      .arg(busiestProcess->m_pid)
                      .arg(busiestProcess->m_threads.size())
                      .arg(EntriesOf(*busiestProcess))
                      .arg(processRows));
    verdicts.Line("find", findSeconds, kFindSeconds,
                  QStringLiteral("\"%1\", %2 hits").arg(options->find).arg(hits));
    // ru_maxrss is in KiB, hence the factor: 1,000,000 KiB against a file of 800,000,000 bytes
    // gives 1.28 and passes. An empty file gives 0 instead of a division by zero.
    verdicts.Ratio("peak memory", fileBytes > 0 ? double(peakKiB) * 1024.0 / fileBytes : 0,
                   kPeakToFile, QStringLiteral("%1 KiB against the file").arg(peakKiB));
    // An empty view paints quickly and could pass its bound without having done the work. The note
    // says so but leaves the exit code alone.
    if (threadRows == 0 || processRows == 0 || hits == 0)
        std::puts("note: a view stayed empty; the figures above do not measure a fill");
    // The open counts here only when --cli-seconds was given, since otherwise it never reaches the
    // verdicts.
    return verdicts.Failed() ? 1 : 0;
}
