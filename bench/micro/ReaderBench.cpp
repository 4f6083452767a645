// Reading raw lines, and the whole load, over a log held in memory.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchInputs.h"
#include "load/LoadLog.h"
#include "platform/ByteSource.h"
#include "platform/LineReader.h"

namespace sondar::bench {
namespace {

// Argument: the reader's block size.
void BM_ReadLogLine(benchmark::State& state) {
    const LogInput& input = KernelInput();
    MemorySource source(input.text);
    LineReader reader(source, static_cast<std::size_t>(state.range(0)));
    std::string_view raw;
    for (auto _ : state) {
        reader.Rewind();
        std::size_t lines = 0;
        while (reader.ReadLogLine(raw) != -1)
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.text.size()));
}
BENCHMARK(BM_ReadLogLine)->Arg(4 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Detection, parsing, dispatch and the post-pass; the memory source stands in for
// the file. Arguments: 0 kernel or 1 JAS log, and the load's thread setting
// (1 the calling thread alone, 0 as many as the machine offers).
void BM_LoadLog(benchmark::State& state) {
    const LogInput& input = state.range(0) == 0 ? KernelInput() : JasInput();
    const auto threads = static_cast<unsigned>(state.range(1));
    for (auto _ : state) {
        LoadOptions options;
        options.openFile = [&input](const std::string&, std::string&) {
            return std::unique_ptr<ByteSource>(std::make_unique<MemorySource>(input.text));
        };
        options.threads = threads;
        LoadOutcome outcome = LoadLog("memory.log", options);
        benchmark::DoNotOptimize(outcome.model.get());
        state.PauseTiming();
        outcome.model.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.text.size()));
    state.SetLabel(std::string(state.range(0) == 0 ? "kernel" : "jas") +
                   (threads == 1 ? ", one thread" : ", threads"));
}
BENCHMARK(BM_LoadLog)
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace sondar::bench
