// The per-line hot paths of a load: kernel and JAS line parsing and kernel
// message classification, over generated logs.

#include <benchmark/benchmark.h>

#include "BenchInputs.h"
#include "model/KernelClassifier.h"
#include "model/LineReader.h"
#include "model/SondarDoc.h"

namespace sondar::bench {
namespace {

// Parses every line of `input` into a fresh document whose detection fields were
// found on the same text, as a load would.
void ParseAllLines(benchmark::State& state, const LogInput& input, bool jas) {
    const CSondarSettings settings;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CSondarDoc>(settings);
        MemorySource source(input.text);
        LineReader reader(source);
        doc->DetectFormat(reader);
        state.ResumeTiming();
        for (std::string_view raw : input.lines) {
            if (jas)
                ParseJasLine(*doc, raw);
            else
                ParseKernelLine(*doc, raw);
        }
        benchmark::DoNotOptimize(doc->m_entries.size());
        state.PauseTiming();
        doc.reset();  // freeing the model is not parsing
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
