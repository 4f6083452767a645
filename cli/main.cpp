// sondar-cli: loads a JDE kernel debug log or JAS log and prints its model
// as JSON, as a text report, as the hits of a text search, or as a timeline.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <future>
#include <new>
#include <optional>
#include <vector>

#include "CliOptions.h"
#include "CompareCommand.h"
#include "DumpWriter.h"
#include "FindWriter.h"
#include "Loading.h"
#include "ReportWriter.h"
#include "SondarVersion.h"
#include "TextInput.h"
#include "export/JsonWriter.h"
#include "export/LineNumbers.h"
#include "export/Output.h"
#include "export/TraceWriter.h"
#include "model/LogModel.h"
#include "platform/Archive.h"
#include "platform/Cores.h"
#include "platform/ModelMemory.h"

namespace {

constexpr int kLoadFailed = 1;
constexpr int kUsage = 2;

// The loaded model, kept until the process ends: the system takes its memory
// back at once, where freeing its millions of pieces one by one takes a good
// part of a second after the output is written.
const sondar::CLogModel* g_finished = nullptr;

// Threads that drop the model's pages once the output is out: the exit alone
// would drop them on one, for about a tenth of a second per GiB loaded.
constexpr unsigned kDiscardThreads = 4;

// The entries of a packed file, logs first: the bytes each unpacks to and its name.
int List(const std::string& path) {
    std::vector<sondar::platform::ArchiveEntry> entries;
    std::string error;
    const bool whole = sondar::platform::ListArchive(path, entries, error);
    sondar::platform::LogsFirst(entries);
    for (const auto& entry : entries)
        std::printf("%12llu  %s\n", static_cast<unsigned long long>(entry.size),
                    entry.name.c_str());
    if (std::fflush(stdout) != 0) {
        std::perror("sondar-cli: write error");
        return kLoadFailed;
    }
    if (whole) return 0;
    std::fprintf(stderr, "sondar-cli: %s: %s\n", path.c_str(), error.c_str());
    return entries.empty() ? kLoadFailed : 0;
}

int Run(const sondar::cli::CliOptions& options) {
    using namespace sondar;
    using namespace sondar::cli;
    LoadStats stats;
    // A trace gives each entry's line in the file: those are counted while the
    // log loads, on cores the load leaves idle.
    std::future<std::vector<std::uint32_t>> lines;
    if (options.command == Command::Trace) lines = StartKernelEntryLines(options.file, options.pid);
    std::unique_ptr<sondar::CLogModel> model = LoadModel(options, stats);
    if (!model) return kLoadFailed;
    g_finished = model.release();
    const sondar::CLogModel& doc = *g_finished;

    Output out(stdout);
    switch (options.command) {
        case Command::Dump: {
            JsonWriter json(out);
            WriteDump(doc, json);
            break;
        }
        case Command::Report:
            if (options.quiet) {
                WriteSummaryLine(doc, stats.seconds, stats.bytes, out);
            } else {
                WriteReport(doc, options, out);
            }
            break;
        case Command::Find:
            if (const std::optional<std::string> text = ArgumentToCp1252(options.text)) {
                WriteFindHits(doc, *text, out);
            } else {
                WriteNoHits(doc, out);
            }
            break;
        case Command::Trace:
            WriteTrace(doc, out, lines.get());
            break;
        case Command::Help:
        case Command::Version:
        case Command::Compare:
        case Command::List:
            break;
    }
    if (!out.Flush()) {
        std::perror("sondar-cli: write error");
        return kLoadFailed;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace sondar::cli;
    const ParseResult parsed = ParseCommandLine(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "sondar-cli: %s\n%sTry 'sondar-cli --help' for more.\n",
                     parsed.error.c_str(), UsageText());
        return kUsage;
    }
    if (parsed.options.command == Command::Help) {
        std::fputs(HelpText(), stdout);
        return 0;
    }
    if (parsed.options.command == Command::Version) {
        std::puts("sondar-cli " SONDAR_VERSION_TEXT);
        return 0;
    }
    try {
        int status;
        if (parsed.options.command == Command::Compare) {
            status = RunCompare(parsed.options);
        } else if (parsed.options.command == Command::List) {
            status = List(parsed.options.file);
        } else {
            status = Run(parsed.options);
        }
        // Only the kept models still use model blocks, and the output is out.
        sondar::platform::DiscardModelBlocks(
            std::min(kDiscardThreads, sondar::platform::UsableCores()));
        return status;
    } catch (const std::bad_alloc&) {
        std::fputs("sondar-cli: not enough memory to load the log\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sondar-cli: %s\n", e.what());
    }
    return kLoadFailed;
}
