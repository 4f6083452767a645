#pragma once
// What a load is asked to do besides reading the file: one value, which the
// caller keeps while the load runs. The load's model copies the analysis
// settings when it starts, so nothing changed in them afterwards reaches it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Archive.h"
#include "platform/ByteSource.h"
#include "shell/AnalysisSettings.h"

namespace sondar {

// What detection and the lines of an earlier load of the same document left;
// a re-analysis keeps each one that the new detection does not set.
struct DetectionFields {
    std::uint32_t format = 0;  // 1 only once a detection found a JAS log
    std::int32_t messageColumn = 0;
    std::int32_t tabCount = 0;
    std::uint32_t headerStyle = 0;
    bool hasUbe = false;
};

// How the filing threads of a threaded load file a process' entries: in two
// halves (its analyses, then its threads) that two threads can take, whole on
// one thread, or as the load goes (whole, unless the filing is behind and
// has nothing else for a second thread).
enum class ProcessFiling { AsTheLoadGoes, Halves, Whole };

struct LoadOptions {
    // Opens a log for shared reading; null with `error` set when it cannot.
    using FileOpener =
        std::function<std::unique_ptr<ByteSource>(const std::string& path, std::string& error)>;

    // The threshold and the cache switch; the model keeps this copy.
    AnalysisSettings analysis;
    std::uint32_t pidFilter = 0;  // 0 keeps every line
    std::string processName;      // the image name of a live process' log, when known
    // How many threads parse log lines: 1 reads on the calling thread alone;
    // n > 1 has n - 1 threads parse beside one that reads the file and the
    // filing threads (see LoadKernelLines and LoadJasLines); 0 picks by the
    // machine and the file size (the calling thread alone below 4 MiB, else
    // up to 10 parsing). A pipe, whose size is unknown, is read on the calling
    // thread unless threads are asked for.
    unsigned threads = 0;
    DetectionFields previous;

    // How files are opened (null: the platform's shared open); tests stand in
    // for a locked file or serve bytes from memory.
    FileOpener openFile;
    // Block size of the line reader (0: the reader's own); tests shrink it so lines cross blocks.
    std::size_t readBlockSize = 0;
    // Bytes of lines a reading thread takes at a time; tests shrink it.
    std::size_t jobBytes = 1 << 20;
    // Tests pick each way of filing in turn; they all build the same model.
    ProcessFiling processFiling = ProcessFiling::AsTheLoadGoes;
    // What a packed log may unpack to before it is refused; tests lower them.
    platform::UnpackLimits unpackLimits;
    // Bytes read between two progress reports.
    std::uint64_t progressStep = 8 << 20;
};

}  // namespace sondar
