#include "Loading.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "CliOptions.h"
#include "TextInput.h"
#include "load/LoadLog.h"

namespace sondar::cli {
namespace {

// Small files load before a progress line would be read.
constexpr auto kQuietStart = std::chrono::milliseconds(300);
// Least time between two redraws, so at most ten a second.
constexpr auto kRefresh = std::chrono::milliseconds(100);

}  // namespace

void StderrNotifier::Notify(std::string_view text, std::string_view detail) {
    std::string line(text);
    if (!detail.empty()) {
        line += "\n  ";
        line += detail;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

TerminalProgress::TerminalProgress(std::string name) : m_name(std::move(name)) {}

TerminalProgress::~TerminalProgress() {
    // Returns to the start of the line and erases it; a load too quick to show progress writes no
    // control codes.
    if (m_shown) std::fputs("\r\033[K", stderr);
}

bool TerminalProgress::OnProgress(std::uint64_t bytesRead, std::uint64_t fileSize) {
    const auto now = Clock::now();
    if (now - m_start < kQuietStart || now - m_last < kRefresh || fileSize == 0) return true;
    // The check for size 0 above guards this division. Capping bytesRead keeps the result at 100
    // when more is read than the size given.
    const int percent =
        static_cast<int>(std::min<std::uint64_t>(bytesRead, fileSize) * 100 / fileSize);
    // m_last is left alone here, so the next change of percentage need not wait another interval.
    if (percent == m_percent) return true;
    m_percent = percent;
    m_last = now;
    m_shown = true;
    std::fprintf(stderr, "\rLoading %s: %3d%% of %.1f MB", m_name.c_str(), percent,
                 static_cast<double>(fileSize) / 1e6);
    std::fflush(stderr);
    return true;
}

std::unique_ptr<CLogModel> LoadModel(const CliOptions& options, LoadStats& stats) {
    std::unique_ptr<TerminalProgress> progress;
    if (isatty(STDERR_FILENO) == 1)
        progress = std::make_unique<TerminalProgress>(PathAsUtf8(options.file));
    LoadOptions load;
    load.analysis.m_threshold = options.threshold;
    load.analysis.m_cacheAnalysis = options.cacheAnalysis;
    load.pidFilter = options.pid;

    const auto start = std::chrono::steady_clock::now();
    LoadOutcome outcome = LoadLog(options.file, load, progress.get());
    stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    progress.reset();  // wipes the progress line before anything else is written

    std::error_code ec;
    const auto size = std::filesystem::file_size(options.file, ec);
    // A packed log's rate is of the bytes it unpacked to, as a plain file's is.
    stats.bytes = outcome.unpackedBytes != 0 ? outcome.unpackedBytes : ec ? 0 : size;
    if (outcome.result == LoadResult::Loaded || outcome.result == LoadResult::Stopped) {
        if (outcome.warning.empty()) return std::move(outcome.model);
        // Standard output may carry a dump: the warning goes to standard error.
        std::fprintf(stderr, "sondar-cli: warning: %s\n", outcome.warning.c_str());
        // Cut before a single entry was read, there is nothing to show.
        if (!outcome.model->m_entries.empty()) return std::move(outcome.model);
        return nullptr;
    }
    StderrNotifier().Notify(OutcomeMessage(outcome.result), outcome.error);
    return nullptr;
}

}  // namespace sondar::cli
