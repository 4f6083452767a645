// Building the call tree the detail view shows: the busiest thread of a log,
// the threads of its busiest process one after another, and a pathological
// nesting. The log is the 8 MiB generated kernel log, or the file named by
// SONDAR_BENCH_LOG (for example a generated 1 GiB log).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchInputs.h"
#include "load/LoadLog.h"
#include "model/CallTree.h"
#include "platform/ByteSource.h"

namespace sondar::bench {
namespace {

// Loads a log from memory: the openFile hook ignores the path it is given, so "memory.log" is just
// a label. The hook holds the text by reference, so the text has to live through the LoadLog call.
// The result can be null, and callers check for that.
std::unique_ptr<CLogModel> LoadFromText(const std::string& text) {
    LoadOptions options;
    options.openFile = [&text](const std::string&, std::string&) {
        return std::unique_ptr<ByteSource>(std::make_unique<MemorySource>(text));
    };
    return LoadLog("memory.log", options).model;
}

// Loads on the first call and keeps the result, so both benchmarks that use it share one model and
// the load stays out of their timed loops. An unset or empty variable selects the generated log. A
// failed load is kept as null as well and isn't tried again.
const CLogModel* Model() {
    static const std::unique_ptr<CLogModel> model = [] {
        const char* path = std::getenv("SONDAR_BENCH_LOG");
        if (path == nullptr || *path == '\0') return LoadFromText(KernelInput().text);
        return LoadLog(path, LoadOptions{}).model;
    }();
    return model.get();
}

CallTreeSource Source(const CLogModel& model) {
    return {model.m_format, model.m_hasUbe};
}

// On a tie the earlier thread wins. A thread without entries can still be chosen, so null means
// that the model has no threads at all.
const CThread* BusiestThread(const CLogModel& model) {
    const CThread* best = nullptr;
    for (const auto& p : model.m_processes)
        for (const auto& t : p->m_threads)
            if (best == nullptr || t->m_entries.size() > best->m_entries.size()) best = t.get();
    return best;
}

// Sums the entries over a process's threads. The first process is taken even when its sum is 0, so
// null means there are no processes.
const CProcess* BusiestProcess(const CLogModel& model) {
    const CProcess* best = nullptr;
    std::size_t bestSize = 0;
    for (const auto& p : model.m_processes) {
        std::size_t size = 0;
        for (const auto& t : p->m_threads)
            size += t->m_entries.size();
        if (best == nullptr || size > bestSize) {
            best = p.get();
            bestSize = size;
        }
    }
    return best;
}

void BM_CallTreeBusiestThread(benchmark::State& state) {
    const CLogModel* model = Model();
    const CThread* thread = model == nullptr ? nullptr : BusiestThread(*model);
    if (thread == nullptr) {
        state.SkipWithError("the log has no thread");
        return;
    }
    std::uint32_t nodes = 0;
    // The tree is destroyed at the end of each pass, so the time covers freeing it as well as
    // building it.
    for (auto _ : state) {
        const CCallTree tree = CCallTree::Build(Source(*model), thread->m_entries);
        nodes = tree.size();
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["entries"] = static_cast<double>(thread->m_entries.size());
    state.counters["nodes"] = nodes;
    // Items are entries, which makes the reported rate entries per second and lets logs of
    // different sizes be compared.
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * thread->m_entries.size()));
}
BENCHMARK(BM_CallTreeBusiestThread)->Unit(benchmark::kMillisecond);

void BM_CallTreeBusiestProcess(benchmark::State& state) {
    const CLogModel* model = Model();
    const CProcess* process = model == nullptr ? nullptr : BusiestProcess(*model);
    if (process == nullptr) {
        state.SkipWithError("the log has no process");
        return;
    }
    // The lists are gathered once, before the loop, so that only BuildAppended and the tree's
    // release are timed.
    std::vector<CCallTree::EntrySpan> lists;
    std::size_t entries = 0;
    for (const auto& t : process->m_threads) {
        lists.emplace_back(t->m_entries);
        entries += t->m_entries.size();
    }
    for (auto _ : state) {
        const CCallTree tree = CCallTree::BuildAppended(Source(*model), lists);
        benchmark::DoNotOptimize(tree.size());
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entries));
}
BENCHMARK(BM_CallTreeBusiestProcess)->Unit(benchmark::kMillisecond);

// 50,000 nested calls whose returns all fail: each return marks every caller
// above it, which must not cost the depth each time.
void BM_CallTreeDeepFailures(benchmark::State& state) {
    constexpr int kDepth = 50'000;
    std::string text;
    auto line = [&text](int n, const char* message) {
        char time[32];
        // n counts microseconds, split into seconds and a six-digit fraction. It ends at 100,000
        // here, so the stamps rise from 09:00:00.000000 to 09:00:00.100000.
        std::snprintf(time, sizeof time, "09:00:%02d.%06d", n / 1'000'000, n % 1'000'000);
        text += "Jan 05 ";
        text += time;
        text += " - 1200/3400 WRK:Main\t";
        text += message;
        text += '\n';
    };
    int n = 0;
    line(n, "Entering JDB_InitUser with commit mode 0.");  // what detection looks for
    for (int i = 0; i < kDepth; ++i)
        line(++n, "Calling Business function B (BSFNLevel = 1)");
    // All returns follow all calls. Walking every caller on each return would take about 50,000 *
    // 49,999 / 2, or 1.25 billion steps, so a quadratic build shows up clearly in the time.
    for (int i = 0; i < kDepth; ++i)
        line(++n, "Return value is 2 for B. (BSFNLevel = 1)");
    // This model is local, unlike the shared one: it is loaded again whenever the library calls
    // this function, but before the loop and so outside the measured time.
    const std::unique_ptr<CLogModel> model = LoadFromText(text);
    const CThread* thread = model == nullptr ? nullptr : BusiestThread(*model);
    if (thread == nullptr) {
        state.SkipWithError("the log did not load");
        return;
    }
    for (auto _ : state) {
        const CCallTree tree = CCallTree::Build(Source(*model), thread->m_entries);
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * thread->m_entries.size()));
}
BENCHMARK(BM_CallTreeDeepFailures)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sondar::bench
