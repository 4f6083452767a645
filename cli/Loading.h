#pragma once
// Loading a log for the command line: messages go to standard error, and a
// progress line is shown there while a large file loads on a terminal.

#include <chrono>
#include <cstdint>
#include <string>

#include <memory>

#include "base/LoadProgress.h"
#include "base/Notifier.h"
#include "model/LogModel.h"

namespace sondar::cli {

struct CliOptions;

// Writes the program's message, then the detail when there is one.
class StderrNotifier final : public INotifier {
public:
    void Notify(std::string_view text, std::string_view detail) override;
};

// "Loading FILE: 42%" rewritten in place; the line is wiped when the load ends.
class TerminalProgress final : public ILoadProgress {
public:
    explicit TerminalProgress(std::string name);
    ~TerminalProgress() override;
    bool OnProgress(std::uint64_t bytesRead, std::uint64_t fileSize) override;

private:
    using Clock = std::chrono::steady_clock;
    std::string m_name;
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_last{};
    int m_percent = -1;
    bool m_shown = false;
};

struct LoadStats {
    double seconds = 0;
    std::uint64_t bytes = 0;
};

// Loads options.file with the options' threshold, cache switch and process
// filter. Null on a load failure, which has been reported on standard error. A file
// cut while it loads is warned about there; null when nothing of it was read.
std::unique_ptr<CLogModel> LoadModel(const CliOptions& options, LoadStats& stats);

}  // namespace sondar::cli
