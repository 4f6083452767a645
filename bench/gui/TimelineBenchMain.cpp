// sondar-timeline-bench: the Timeline pane on a big log, offscreen.
//
//   sondar-timeline-bench [--steps N] [--width W] FILE
//
// Loads FILE, then times the Timeline on the node with the most entries (a
// process of a kernel debug log, a user of a JAS log):
// its show (the lanes laid out and the first picture painted), then N zoom
// and pan steps (default 400: zooming in at places across the view down to
// the narrowest zoom, panning there, zooming out past the whole process,
// panning, jumping to spans and back), each until painted, and prints the
// slowest frame. It also prints the pane's memory per span and the time
// "Export Trace..." takes to write the node's trace, in all (the line count
// on a worker included) and on the UI thread under the wait cursor. Each
// figure is printed with its bound (0.3 s, 16 ms, 64 bytes, 0.3 s for the UI
// thread's part) and PASS or FAIL. Exits 0
// when every bound holds, 1 when one is missed, 2 on an error.

#include "load/SondarDoc.h"
#include "model/LogModel.h"
#include "panes/TimelinePane.h"
#include "panes/TimelineView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace sondar;
using namespace sondar::gui;

namespace {

constexpr double kShowBound = 0.3;     // seconds
constexpr double kFrameBound = 0.016;  // seconds
constexpr double kSpanBound = 64;      // bytes
constexpr double kExportBound = 0.3;   // seconds

std::size_t EntriesOf(const CProcess& process) {
    std::size_t n = 0;
    for (const auto& thread : process.m_threads)
        n += thread->m_entries.size();
    return n;
}

bool Report(const char* what, double value, double bound, const char* unit, int decimals) {
    const bool pass = value < bound;
    std::printf("%-44s %10.*f %s   bound %g %s   %s\n", what, decimals, value, unit, bound, unit,
                pass ? "PASS" : "FAIL");
    return pass;
}

// A fixed sequence, the same on every run.
struct Lcg {
    std::uint64_t state = 88172645463325252ull;
    double Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / double(1ull << 53);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int steps = 400;
    int width = 1200;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--steps") == 0 && i + 1 < argc)
            steps = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--width") == 0 && i + 1 < argc)
            width = std::atoi(argv[++i]);
        else
            path = argv[i];
    }
    if (path.empty() || steps <= 0 || width < 200) {
        std::fprintf(stderr, "usage: sondar-timeline-bench [--steps N] [--width W] FILE\n");
        return 2;
    }

    QElapsedTimer clock;
    clock.start();
    CSondarDoc doc;
    doc.m_logPath = path;
    if (!doc.LoadLog()) {
        std::fprintf(stderr, "%s: cannot be loaded\n", path.c_str());
        return 2;
    }
    const std::shared_ptr<const CLogModel> model = doc.SharedModel();
    std::printf("%-44s %10.3f s\n", "load (not judged)", double(clock.nsecsElapsed()) / 1e9);
    // The tree's busiest node: a process of a kernel log, a user of a JAS log.
    std::optional<TreeItem> busiest;
    std::size_t entries = 0;
    if (model->m_format == 1) {
        for (const CJASUser* user : model->m_usersByNumber)
            if (!busiest || user->m_entries.size() > entries) {
                busiest = TreeItem(user);
                entries = user->m_entries.size();
            }
    } else {
        for (const auto& process : model->m_processes)
            if (!busiest || EntriesOf(*process) > entries) {
                busiest = TreeItem(process.get());
                entries = EntriesOf(*process);
            }
    }
    if (!busiest) {
        std::fprintf(stderr, "%s: nothing to show in the log\n", path.c_str());
        return 2;
    }

    CTimelinePane pane(nullptr);
    pane.resize(width, 700);
    pane.show();
    QApplication::processEvents();
    CTimelineView& view = *pane.View();

    clock.restart();
    pane.Show(model, *busiest);
    view.viewport()->repaint();
    const double show = double(clock.nsecsElapsed()) / 1e9;
    const CTimelineLayout& layout = view.Layout();
    std::printf("busiest %s: %zu entries, %zu lanes, %zu spans\n",
                model->m_format == 1 ? "user" : "process", entries, layout.Lanes().size(),
                layout.SpanCount());

    CTimelineGeometry& g = view.Geometry();
    const double w = g.Width();
    Lcg random;
    double slowest = 0;
    std::string slowestStep;
    const auto frame = [&](const char* what, auto&& step) {
        QElapsedTimer timer;
        timer.start();
        step();
        view.viewport()->repaint();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (seconds > slowest) {
            slowest = seconds;
            char text[96];
            std::snprintf(text, sizeof text, "%s at %.3f us a pixel", what,
                          (g.Range().to - g.Range().from) / g.Width());
            slowestStep = text;
        }
    };
    // The spans to jump to: the longest of each lane's top depth.
    std::vector<std::pair<double, double>> targets;
    for (const CTimelineLane& lane : layout.Lanes())
        for (const CSpan& s : lane.Spans().Spans())
            if (s.m_depth == 0 && s.m_end - s.m_start > 0)
                targets.emplace_back(double(s.m_start), double(s.m_end));
    std::sort(targets.begin(), targets.end(),
              [](const auto& a, const auto& b) { return a.second - a.first > b.second - b.first; });
    targets.resize(std::min<std::size_t>(targets.size(), 16));

    int done = 0;
    while (done < steps) {
        // In to the narrowest zoom at a place, pan there, and out again past everything.
        const double x = w * random.Next();
        for (int k = 0; k < 60 && done < steps; ++k, ++done)
            frame("zoom in", [&] { g.ZoomAt(x, 1.5); });
        for (int k = 0; k < 10 && done < steps; ++k, ++done)
            frame("pan", [&] { g.Pan((random.Next() - 0.5) * w); });
        for (int k = 0; k < 60 && done < steps; ++k, ++done)
            frame("zoom out", [&] { g.ZoomAt(w * random.Next(), 1 / 1.5); });
        for (int k = 0; k < 10 && done < steps; ++k, ++done)
            frame("pan", [&] { g.Pan((random.Next() - 0.5) * w); });
        for (std::size_t k = 0; k < targets.size() && done < steps; ++k, ++done)
            frame("show a span", [&] { g.Show(targets[k].first, targets[k].second); });
        frame("show all", [&] { g.ShowAll(); });
        ++done;
    }
    std::printf("slowest of %d frames: %s\n", done, slowestStep.c_str());
    const double perSpan =
        layout.SpanCount() ? double(layout.MemoryBytes()) / double(layout.SpanCount()) : 0;

    const QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("trace.json"));
    // The UI thread's longest stretch without a turn of its event loop: a
    // heartbeat each millisecond notes the gaps between its ticks.
    bool exportedOk = false;
    QEventLoop wait;
    QElapsedTimer ticks;
    qint64 lastTick = 0;
    qint64 blocked = 0;
    const auto tick = [&] {
        const qint64 now = ticks.nsecsElapsed();
        blocked = std::max(blocked, now - lastTick);
        lastTick = now;
    };
    QTimer heartbeat;
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, tick);
    QObject::connect(&pane, &CTimelinePane::TraceExported, &wait, [&](const QString&, bool ok) {
        tick();
        exportedOk = ok;
        wait.quit();
    });
    clock.restart();
    ticks.start();
    heartbeat.start();
    pane.ExportTrace(trace);
    if (pane.Exporting()) wait.exec();
    tick();
    heartbeat.stop();
    if (!exportedOk) {
        std::fprintf(stderr, "%s: the trace could not be exported\n", qPrintable(trace));
        return 2;
    }
    const double exported = double(clock.nsecsElapsed()) / 1e9;
    std::printf("trace of the busiest node: %lld bytes\n", QFileInfo(trace).size());

    bool pass = true;
    pass &= Report("show the busiest node", show, kShowBound, "s", 3);
    pass &= Report("slowest zoom or pan frame", slowest * 1000, kFrameBound * 1000, "ms", 2);
    pass &= Report("memory per span", perSpan, kSpanBound, "bytes", 1);
    std::printf("%-44s %10.3f s\n", "export the busiest node's trace (not judged)", exported);
    pass &= Report("export: the UI thread's longest block", double(blocked) / 1e9, kExportBound,
                   "s", 3);
    return pass ? 0 : 1;
}
