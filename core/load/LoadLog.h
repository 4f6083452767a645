#pragma once
// One load of a log file into a fresh model. It runs on any thread, touches no
// view and no notifier, and no exception leaves it.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "base/LoadProgress.h"
#include "model/JasParamState.h"
#include "model/LoadOptions.h"
#include "model/LogModel.h"

namespace sondar {

enum class LoadResult {
    Loaded,
    Stopped,        // asked to stop: the model holds what was read, post-pass done
    CannotOpen,     // neither the file nor a private copy of it could be opened
    UnknownFormat,  // neither a kernel debug log nor a JAS log
    Failed,         // out of memory, or a failure inside a reading thread
};

// What a model read from a file that was cut while it loaded is called.
inline constexpr std::string_view kChangedWhileReading = "changed while reading";

// The message beside a model read from a damaged or cut compressed file or archive.
inline constexpr std::string_view kDamagedFileShown =
    "The file is damaged or cut short: what could be read of it is shown.";

struct LoadOutcome {
    LoadResult result = LoadResult::Failed;
    // The fresh model: null when the file could not be opened or the load
    // failed; empty but for the detection fields when the format is unknown.
    std::unique_ptr<CLogModel> model;
    // What went wrong, naming the file: "PATH: reason".
    std::string error;
    // Set beside a model when the file was cut while it was read, so the model
    // holds less than the file had at the start: "PATH: changed while reading";
    // or when a packed file ended early: "PATH: damaged or cut short (reason)".
    std::string warning;
    // The bytes a compressed log or an archive's entry unpacked to; 0 for a plain file.
    std::uint64_t unpackedBytes = 0;
    // Where a later read of what was appended carries on (see CFollowLog).
    struct Resume {
        // The bytes came straight from a regular file (not a pipe, not
        // unpacked): only such a file can be followed.
        bool plainFile = false;
        // The model holds every line of that file up to `size`, read whole
        // and not stopped: only then can a read of the rest continue it.
        bool whole = false;
        std::uint64_t size = 0;    // the file's size when the load began
        JasParamState jasParams;   // the JAS statement still waiting for "Param" lines
        DetectionFields previous;  // what the load's detection started from
    } resume;
};

// Loads the log at `path` with the analysis settings of `options`, which the
// model keeps. `progress`, when given, is told how far the read is and may ask
// it to stop; so may `stop`, which another thread may set at any time.
LoadOutcome LoadLog(const std::string& path, const LoadOptions& options,
                    ILoadProgress* progress = nullptr, const std::atomic<bool>* stop = nullptr);

// The program's message for an outcome that failed; empty for a model to show.
std::string_view OutcomeMessage(LoadResult result);

}  // namespace sondar
