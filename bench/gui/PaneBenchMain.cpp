// sondar-pane-bench: the analysis panes on lists of 200,000 rows, offscreen.
//
//   sondar-pane-bench [--rows N]
//
// Builds N long tasks (half BSFN calls, half SQL statements) and N timing
// gaps directly in a model, then times for the Long Tasks and the Timing Gaps
// pane: the fill until the list has painted (Long Tasks includes its sort by
// duration), a sort by a numeric column and a sort by the message column,
// each until painted. Each figure is printed with its bound (0.3 s) and PASS
// or FAIL. Exits 0 when every bound holds, 1 when one is missed.

#include "analysis/BSFNAnalysis.h"
#include "analysis/SQLAnalysis.h"
#include "model/LogModel.h"
#include "panes/LongTasksPane.h"
#include "panes/TimingGapsPane.h"
#include "resources/ImageStrips.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

using namespace sondar;
using namespace sondar::gui;

namespace {

constexpr double kBoundSeconds = 0.3;

// A fixed sequence, the same on every run.
struct Lcg {
    std::uint64_t state = 88172645463325252ull;
    std::uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t(state >> 33);
    }
};

const char* const kTemplates[] = {
    "SELECT * FROM PRODDTA.F%04u WHERE ( SDDOCO = %u )",
    "Calling Business function F%04uFSEditLine from Level 1 for JDE (BSFNLevel = %u)",
    "UPDATE PRODDTA.F%04u SET SHHOLD = 'A1' WHERE ( SHDOCO = %u )",
    "Entering JDB_FetchKeyed on F%04u, request %u",
    "exiting dbperformrequest for f%04u with %u rows"};

CLogDetail* MakeEntry(CLogModel& model, Lcg& random, std::uint32_t i) {
    CLogDetail* entry = model.m_entries.Append();
    char message[160];
    std::snprintf(message, sizeof message, kTemplates[random.Next() % 5], random.Next() % 10000,
                  random.Next() % 100000);
    entry->m_message = model.Texts().Store(message);
    entry->m_pid = 1000 + random.Next() % 20;
    entry->m_tid = 2000 + random.Next() % 6;
    entry->m_timeOfDay = std::uint64_t(i) * 400000 % 86'400'000'000ull;
    entry->m_duration = 1.0f + float(random.Next() % 100000) / 1000.0f;
    entry->m_gap = entry->m_duration;
    return entry;
}

// Runs the step, then lets the view paint; the seconds both took.
double Timed(QTreeView& view, const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    view.viewport()->repaint();
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e9;
}

bool Report(const char* what, double seconds) {
    const bool pass = seconds < kBoundSeconds;
    std::printf("%-34s %8.3f s   bound %.1f s   %s\n", what, seconds, kBoundSeconds,
                pass ? "PASS" : "FAIL");
    return pass;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InitResources();
    std::uint32_t rows = 200000;
    const QStringList arguments = QApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--rows"));
    if (at >= 0 && at + 1 < arguments.size()) rows = arguments[at + 1].toUInt();

    AnalysisSettings settings;
    const auto shared = std::make_shared<CLogModel>(settings);
    CLogModel& model = *shared;
    Lcg random;
    CBSFNAnalysis bsfn(settings);
    CSQLAnalysis sql;
    for (std::uint32_t i = 0; i < rows; ++i) {
        CLogDetail* entry = MakeEntry(model, random, i);
        if (i % 2 == 0)
            bsfn.m_longCalls.push_front(entry);
        else
            sql.m_longStatements.push_front(entry);
        model.m_timingGaps.push_back(MakeEntry(model, random, i));
    }

    CLongTasksPane tasks(QFont(), nullptr);
    CTimingGapsPane gaps(nullptr);
    bool pass = true;
    for (CEntryListPane* pane :
         {static_cast<CEntryListPane*>(&tasks), static_cast<CEntryListPane*>(&gaps)}) {
        pane->resize(1000, 400);
        pane->show();
        QApplication::processEvents();
    }
    std::printf("%u long tasks and %u timing gaps\n", rows, rows);
    QTreeView& tasksView = *tasks.Content();
    pass &= Report("Long Tasks fill (sorted by Duration)",
                   Timed(tasksView, [&] { tasks.Fill(shared, bsfn, sql); }));
    pass &= Report("Long Tasks sort by Duration asc",
                   Timed(tasksView, [&] { tasksView.sortByColumn(2, Qt::AscendingOrder); }));
    pass &= Report("Long Tasks sort by Message",
                   Timed(tasksView, [&] { tasksView.sortByColumn(3, Qt::AscendingOrder); }));
    pass &= Report("Long Tasks sort by Process/Thread",
                   Timed(tasksView, [&] { tasksView.sortByColumn(0, Qt::AscendingOrder); }));
    QTreeView& gapsView = *gaps.Content();
    pass &= Report("Timing Gaps fill", Timed(gapsView, [&] { gaps.Fill(shared); }));
    pass &= Report("Timing Gaps sort by Gap Duration",
                   Timed(gapsView, [&] { gapsView.sortByColumn(2, Qt::DescendingOrder); }));
    pass &= Report("Timing Gaps sort by Message",
                   Timed(gapsView, [&] { gapsView.sortByColumn(3, Qt::AscendingOrder); }));
    pass &= Report("Timing Gaps sort by Time Stamp",
                   Timed(gapsView, [&] { gapsView.sortByColumn(1, Qt::AscendingOrder); }));
    return pass ? 0 : 1;
}
