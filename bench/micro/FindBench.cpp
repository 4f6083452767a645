// The document's text search over a large kernel log, loaded once per run.
// The log is SONDAR_FIND_LOG, or /tmp/sb/k1g.log; make one with
// `sondar-gen --kind kernel --size 1G -o FILE`.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "load/LoadLog.h"
#include "model/FindEntries.h"

namespace sondar::bench {
namespace {

std::string BigLogPath() {
    const char* path = std::getenv("SONDAR_FIND_LOG");
    return path != nullptr ? path : "/tmp/sb/k1g.log";
}

// The loaded log, or null when it cannot be read.
const CLogModel* BigLog() {
    static const std::unique_ptr<CLogModel> model = LoadLog(BigLogPath(), LoadOptions{}).model;
    return model.get();
}

// Arguments: the search's thread setting (0 as many as the machine offers, 1 the
// calling thread alone).
void Search(benchmark::State& state, std::string_view text) {
    const CLogModel* model = BigLog();
    if (model == nullptr) {
        state.SkipWithError(("cannot load " + BigLogPath()).c_str());
        return;
    }
    FindOptions options;
    options.threads = static_cast<unsigned>(state.range(0));
    std::size_t hits = 0;
    for (auto _ : state) {
        const FindResult result = FindEntries(model->m_entries, text, options);
        hits = result.hits.size();
        benchmark::DoNotOptimize(result.hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["entries"] = static_cast<double>(model->m_entries.size());
    state.SetItemsProcessed(
        static_cast<std::int64_t>(state.iterations() * model->m_entries.size()));
    state.SetLabel(options.threads == 1 ? "one thread" : "threads");
}

// A text no message holds: every entry is searched to its end.
void BM_FindNoMatch(benchmark::State& state) {
    Search(state, "no such text in any line");
}
BENCHMARK(BM_FindNoMatch)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A text about 130,000 entries of the 1 GiB log hold, written in the other case.
void BM_FindManyHits(benchmark::State& state) {
    Search(state, "f4211fs");
}
BENCHMARK(BM_FindManyHits)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sondar::bench
