// The per-line hot paths of a load: kernel and JAS line parsing and kernel
// message classification, over generated logs.

#include <benchmark/benchmark.h>

#include "BenchInputs.h"
#include "model/LogLoad.h"
#include "parse/DetectFormat.h"
#include "parse/JasParser.h"
#include "parse/KernelClassifier.h"
#include "parse/KernelLine.h"
#include "platform/LineReader.h"

namespace sondar::bench {
namespace {

// Parses every line of `input` into a fresh model whose detection fields were
// found on the same text, as a load would.
void ParseAllLines(benchmark::State& state, const LogInput& input, bool jas) {
    const AnalysisSettings settings;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<CLogModel>(settings);
        MemorySource source(input.text);
        LineReader reader(source);
        DetectFormat(reader, *model);
        const LoadOptions options;
        auto load = std::make_unique<LogLoad>(*model, options);
        state.ResumeTiming();
        for (std::string_view raw : input.lines) {
            if (jas)
                ParseJasLine(*load, raw);
            else
                ParseKernelLine(*load, raw);
        }
        benchmark::DoNotOptimize(model->m_entries.size());
        state.PauseTiming();
        load.reset();
        model.reset();  // freeing the model is not parsing
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.text.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.lines.size()));
}

void BM_ParseKernelLine(benchmark::State& state) {
    ParseAllLines(state, KernelInput(), false);
}
BENCHMARK(BM_ParseKernelLine)->Unit(benchmark::kMillisecond);

void BM_ParseJasLine(benchmark::State& state) {
    ParseAllLines(state, JasInput(), true);
}
BENCHMARK(BM_ParseJasLine)->Unit(benchmark::kMillisecond);

void BM_ClassifyKernelMessage(benchmark::State& state) {
    const auto& messages = KernelMessages();
    std::size_t bytes = 0;
    for (std::string_view m : messages)
        bytes += m.size();
    for (auto _ : state) {
        for (std::string_view m : messages) {
            Classification c = ClassifyKernelMessage(m);
            benchmark::DoNotOptimize(c);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * messages.size()));
}
BENCHMARK(BM_ClassifyKernelMessage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sondar::bench
