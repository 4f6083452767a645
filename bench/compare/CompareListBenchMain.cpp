// sondar-compare-list-bench: the comparison document's lists on 100,000
// business functions a side, offscreen.
//
//   sondar-compare-list-bench [--functions N] [--runs R]
//
// Builds two analyses of N functions each (nine in ten on both sides, the
// rest on one side only) and 2,000 tables, then per run times: the
// comparison itself; the fill (the comparison document made, its three lists
// filled and sorted by the increase in total time, shown and painted); a
// filter typed; a sort by name. Prints the median of each with the bound
// (0.3 s for the fill and the list steps) and PASS or FAIL. Exits 0 when every
// bound holds, 1 when one is missed.

#include "analysis/LogComparison.h"
#include "compare/ComparisonView.h"
#include "shell/AnalysisSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace sondar;
using namespace sondar::gui;

namespace {

constexpr double kBoundSeconds = 0.3;

struct Lcg {
    std::uint64_t state = 88172645463325252ull;
    std::uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t(state >> 33);
    }
};

struct Side {
    explicit Side(const AnalysisSettings& settings) : functions(settings) {}
    CBSFNAnalysis functions;
    CSQLAnalysis tables;
};

void Fill(Side& side, std::size_t n, std::uint32_t skip, Lcg& random) {
    side.functions.m_functions.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Each side lacks its own tenth of the names.
        if (i % 10 == skip) continue;
        const std::string name = "B" + std::to_string(4200000 + i) + "EditLine";
        auto [it, added] = side.functions.m_functions.try_emplace(
            name, CBSFNAnalysis::CBSFN(&side.functions, name));
        CBSFNAnalysis::CBSFN& f = it->second;
        const std::uint32_t calls = 1 + random.Next() % 4;
        f.m_instances.resize(calls);
        f.m_shortest = 1 + random.Next() % 100000;
        f.m_longest = f.m_shortest + random.Next() % 3000000;
        f.m_total = f.m_shortest + f.m_longest * (calls - 1);
    }
    for (int t = 0; t < 2000; ++t) {
        CSQLAnalysis::CSQLTable table;
        table.m_name = "PRODDTA.F" + std::to_string(40000 + t + int(skip) * 100);
        table.m_selects = std::int32_t(random.Next() % 500);
        table.m_updates = std::int32_t(random.Next() % 50);
        side.tables.m_tables.push_back(table);
    }
}

double Timed(QTreeView* view, const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    if (view) view->viewport()->repaint();
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Report(const char* what, const std::vector<double>& runs, double bound) {
    const double median = Median(runs);
    const bool pass = bound <= 0 || median < bound;
    if (bound > 0) {
        std::printf("%-40s %8.3f s   bound %.1f s   %s\n", what, median, bound,
                    pass ? "PASS" : "FAIL");
    } else {
        std::printf("%-40s %8.3f s\n", what, median);
    }
    return pass;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::size_t n = 100000;
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--functions") n = std::size_t(std::atol(argv[++i]));
        if (arg == "--runs") runs = std::max(1, std::atoi(argv[++i]));
    }
    const AnalysisSettings settings;
    Lcg random;
    Side a(settings);
    Side b(settings);
    Fill(a, n + n / 9, 0, random);
    Fill(b, n + n / 9, 1, random);
    std::printf("%zu and %zu functions, %zu and %zu tables\n", a.functions.m_functions.size(),
                b.functions.m_functions.size(), a.tables.m_tables.size(), b.tables.m_tables.size());
    ComparisonScope scopeA;
    scopeA.m_functions = {&a.functions};
    scopeA.m_tables = {&a.tables};
    ComparisonScope scopeB;
    scopeB.m_functions = {&b.functions};
    scopeB.m_tables = {&b.tables};

    std::vector<double> compare, fill, filter, sort;
    for (int run = 0; run < runs; ++run) {
        std::shared_ptr<const CLogComparison> comparison;
        compare.push_back(Timed(
            nullptr, [&] { comparison = std::make_shared<const CLogComparison>(scopeA, scopeB); }));
        std::unique_ptr<CComparisonView> view;
        QTreeView* list = nullptr;
        fill.push_back(Timed(nullptr, [&] {
            view = std::make_unique<CComparisonView>(comparison, QStringLiteral("A B"));
            view->resize(1400, 900);
            view->show();
            list = view->View(CCompareListModel::Table::Functions);
            list->viewport()->repaint();
        }));
        filter.push_back(Timed(list, [&] { view->Filter()->setText(QStringLiteral("42000")); }));
        view->Filter()->clear();
        sort.push_back(Timed(list, [&] { list->sortByColumn(0, Qt::AscendingOrder); }));
        std::printf("run %d: compare %.3f s, fill %.3f s, filter %.3f s, sort %.3f s (%d rows)\n",
                    run + 1, compare.back(), fill.back(), filter.back(), sort.back(),
                    list->model()->rowCount());
    }
    Report("comparison of the two analyses", compare, 0);
    bool pass = Report("lists filled, sorted and painted", fill, kBoundSeconds);
    pass = Report("filter typed, painted", filter, kBoundSeconds) && pass;
    pass = Report("sort by name, painted", sort, kBoundSeconds) && pass;
    return pass ? 0 : 1;
}
