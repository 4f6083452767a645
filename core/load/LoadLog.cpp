#include "load/LoadLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "load/JasLoad.h"
#include "load/KernelLoad.h"
#include "model/LogLoad.h"
#include "parse/DetectFormat.h"
#include "parse/JasParser.h"
#include "parse/KernelLine.h"
#include "platform/Archive.h"
#include "platform/Cores.h"
#include "platform/File.h"
#include "platform/LineReader.h"

namespace sondar {
namespace {

// The temporary copy of a log is removed however the load ends.
class TempCopy {
public:
    TempCopy() = default;
    ~TempCopy() {
        if (!m_path.empty()) platform::RemoveFile(m_path);
    }
    TempCopy(const TempCopy&) = delete;
    TempCopy& operator=(const TempCopy&) = delete;
    std::string m_path;
};

// Opens the log, or a private copy of it when the system will not share it.
// Null when neither opens; `error` then names the file and the first reason.
std::unique_ptr<ByteSource> Open(const std::string& path, const LoadOptions& options,
                                 TempCopy& copy, std::string& error) {
    const LoadOptions::FileOpener& open =
        options.openFile ? options.openFile : LoadOptions::FileOpener(platform::OpenShared);
    std::string reason;
    std::unique_ptr<ByteSource> source = open(path, reason);
    if (source) return source;
    error = path + ": " + reason;
    std::string tempError;
    copy.m_path = platform::MakeTempFile("NEW", tempError);
    if (copy.m_path.empty()) {
        // Standard output may carry a dump: diagnostics go to standard error.
        std::fprintf(stderr, "GetTempFileName failed (%d)\n", errno);
        return nullptr;
    }
    std::string copyError;
    if (platform::CopyFile(path, copy.m_path, copyError)) source = open(copy.m_path, copyError);
    return source;
}

// A packed log's progress is the share of the packed file taken: how many
// bytes it unpacks to is known only at its end.
class PackedProgress final : public ILoadProgress {
public:
    PackedProgress(ILoadProgress& to, const platform::UnpackSource& source)
        : m_to(to), m_source(source) {}
    bool OnProgress(std::uint64_t, std::uint64_t) override {
        const std::uint64_t size = m_source.PackedSize();
        return m_to.OnProgress(std::min(m_source.PackedRead(), size), size);
    }

private:
    ILoadProgress& m_to;
    const platform::UnpackSource& m_source;
};

// A source whose first bytes are read ahead, to tell its packing, and handed
// out again before the rest: telling costs the source no rewind.
class HeadSource final : public ByteSource {
public:
    explicit HeadSource(std::unique_ptr<ByteSource> source)
        : m_source(std::move(source)), m_head(platform::kPackingHead, '\0') {
        std::size_t got = 0;
        while (got < m_head.size()) {
            const long n = m_source->Read(m_head.data() + got, m_head.size() - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        m_head.resize(got);
    }
    std::string_view Head() const { return m_head; }
    long Read(char* buffer, std::size_t n) override {
        if (m_pos == m_head.size()) return m_source->Read(buffer, n);
        const std::size_t k = std::min(n, m_head.size() - m_pos);
        std::memcpy(buffer, m_head.data() + m_pos, k);
        m_pos += k;
        return static_cast<long>(k);
    }
    // The source itself starts again: the bytes read ahead are behind it.
    bool Rewind() override {
        if (!m_source->Rewind()) return false;
        m_pos = m_head.size();
        return true;
    }
    std::uint64_t Size() const override { return m_source->Size(); }
    bool CanRewind() const override { return m_source->CanRewind(); }
    bool Changed() const override { return m_source->Changed(); }

private:
    std::unique_ptr<ByteSource> m_source;
    std::string m_head;
    std::size_t m_pos = 0;
};

// A load that failed: no model, and what went wrong, naming the file.
LoadOutcome FailedLoad(std::string error) {
    LoadOutcome outcome;
    outcome.result = LoadResult::Failed;
    outcome.error = std::move(error);
    return outcome;
}

// Threads beside the calling one that parse lines; 0 reads on the calling thread.
unsigned LoadWorkers(unsigned threads, std::uint64_t fileSize) {
    if (threads == 1) return 0;
    if (threads > 1) return threads - 1;
    // Starting threads costs more than a small log takes to read.
    constexpr std::uint64_t kThreadsFrom = 4 << 20;
    if (fileSize < kThreadsFrom) return 0;
    const unsigned cores = platform::UsableCores();
    // On two or three cores a lone reading thread keeps the others waiting on
    // it: three take turns, and the load costs less wall and CPU time.
    return cores <= 1 ? 0 : std::clamp(cores - 1, 3u, 10u);
}

void ParseAll(LogLoad& load, LineReader& reader, std::uint64_t fileSize) {
    std::string_view raw;
    const std::uint64_t step = load.Options().progressStep;
    std::uint64_t nextReport = step;
    const bool jas = load.Model().m_format == 1;
    while (reader.ReadLogLine(raw) != -1) {
        if (jas) {
            ParseJasLine(load, raw);
        } else {
            ParseKernelLine(load, raw);
        }
        if (reader.BytesRead() >= nextReport) {
            nextReport = reader.BytesRead() + step;
            if (!load.Report(reader.BytesRead(), fileSize)) return;
        } else if (load.StopAsked()) {
            load.SetStopped();
            return;
        }
    }
    load.ReportDone(reader.BytesRead(), fileSize);
}

// Each thread ends at its last kept entry, each process at its latest thread.
void PostPass(CLogModel& model) {
    for (auto& process : model.m_processes) {
        for (auto& thread : process->m_threads) {
            thread->m_end = thread->m_entries.empty() ? 0 : thread->m_entries.back()->m_timeOfDay;
            if (thread->m_end > process->m_end) process->m_end = thread->m_end;
        }
    }
    model.IndexProcesses();
}

LoadOutcome Load(const std::string& path, const LoadOptions& options, ILoadProgress* progress,
                 const std::atomic<bool>* stop) {
    LoadOutcome outcome;
    TempCopy copy;
    const platform::EntryPath named = platform::SplitEntryPath(path);
    std::unique_ptr<ByteSource> source = Open(named.file, options, copy, outcome.error);
    if (!source) {
        outcome.result = LoadResult::CannotOpen;
        return outcome;
    }
    outcome.error.clear();
    // What detection reads of a pipe is kept, so the load reads it again.
    ReplaySource* replay = nullptr;
    if (!source->CanRewind()) {
        auto kept = std::make_unique<ReplaySource>(std::move(source));
        replay = kept.get();
        source = std::move(kept);
    }
    // A packed log is read through its unpacked stream, which has no size up
    // front: the threads are picked by the packed size, and the progress is
    // the share of the packed file taken.
    platform::UnpackSource* unpacked = nullptr;
    std::unique_ptr<PackedProgress> packedProgress;
    auto headed = std::make_unique<HeadSource>(std::move(source));
    const std::string_view packing = platform::PackingOf(headed->Head());
    source = std::move(headed);
    if (!packing.empty() || !named.entry.empty()) {
        if (packing.empty()) {
            outcome.result = LoadResult::CannotOpen;
            outcome.error = path + ": " + named.file + " is not an archive";
            return outcome;
        }
        // A pipe's packed bytes are read once, by the unpacking, and not kept.
        if (replay != nullptr) replay->StopRecording();
        std::string reason;
        auto stream = platform::UnpackSource::Open(std::move(source), named.file, named.entry,
                                                   reason, options.unpackLimits);
        if (!stream) {
            outcome.result = LoadResult::CannotOpen;
            outcome.error = path + ": " + reason;
            return outcome;
        }
        unpacked = stream.get();
        if (progress != nullptr) {
            packedProgress = std::make_unique<PackedProgress>(*progress, *unpacked);
            progress = packedProgress.get();
        }
        auto kept = std::make_unique<ReplaySource>(std::move(stream));
        replay = kept.get();
        source = std::move(kept);
    }

    outcome.model = std::make_unique<CLogModel>(options.analysis);
    CLogModel& model = *outcome.model;
    model.m_logPath = path;
    if (unpacked != nullptr) model.m_packing = unpacked->Packing();
    model.m_processName = options.processName;
    model.m_pidFilter = options.pidFilter;
    model.m_format = options.previous.format;
    model.m_messageColumn = options.previous.messageColumn;
    model.m_tabCount = options.previous.tabCount;
    model.m_headerStyle = options.previous.headerStyle;
    model.m_hasUbe = options.previous.hasUbe;

    const std::size_t block =
        options.readBlockSize != 0 ? options.readBlockSize : LineReader::kDefaultBlock;
    LineReader reader(*source, block);
    outcome.resume.previous = options.previous;
    outcome.resume.plainFile = replay == nullptr && unpacked == nullptr;
    if (!DetectFormat(reader, model)) {
        if (unpacked != nullptr && (unpacked->Refused() || unpacked->BytesOut() == 0) &&
            !unpacked->Fault().empty()) {
            // Nothing to tell a log by: what stopped the read is the news.
            outcome.result = unpacked->Refused() ? LoadResult::Failed : LoadResult::CannotOpen;
            outcome.error = path + ": " + unpacked->Fault();
            outcome.model.reset();
            return outcome;
        }
        outcome.result = LoadResult::UnknownFormat;
        outcome.error = path;
        return outcome;
    }
    LogLoad load(model, options, progress, stop);
    const std::uint64_t size = unpacked != nullptr ? unpacked->PackedSize() : source->Size();
    const unsigned workers = LoadWorkers(options.threads, size);
    if (model.m_format == 0 && workers > 0) {
        source->Rewind();
        if (replay != nullptr) replay->StopRecording();
        LoadKernelLines(load, *source, size, workers);
    } else if (model.m_format == 1 && workers > 0 && model.m_pidFilter == 0) {
        // Under a process filter no JAS line is kept: nothing to share out.
        source->Rewind();
        if (replay != nullptr) replay->StopRecording();
        LoadJasLines(load, *source, size, workers);
    } else {
        reader.Rewind();
        if (replay != nullptr) replay->StopRecording();
        ParseAll(load, reader, size);
    }
    if (unpacked != nullptr && unpacked->Refused()) {
        return FailedLoad(path + ": " + unpacked->Fault());
    }
    if (unpacked != nullptr) outcome.unpackedBytes = unpacked->BytesOut();
    if (unpacked != nullptr && !unpacked->Fault().empty())
        outcome.warning = path + ": " + unpacked->Fault();
    else if (source->Changed())
        outcome.warning = path + ": " + std::string(kChangedWhileReading);
    outcome.resume.whole = outcome.resume.plainFile && outcome.warning.empty() && !load.Stopped();
    outcome.resume.size = size;
    outcome.resume.jasParams = load.m_jasParams;
    source.reset();
    load.ForgetProcesses();
    PostPass(model);
    outcome.result = load.Stopped() ? LoadResult::Stopped : LoadResult::Loaded;
    return outcome;
}

}  // namespace

LoadOutcome LoadLog(const std::string& path, const LoadOptions& options, ILoadProgress* progress,
                    const std::atomic<bool>* stop) {
    try {
        return Load(path, options, progress, stop);
    } catch (const std::bad_alloc&) {
        return FailedLoad(path + ": not enough memory");
    } catch (const std::exception& e) {
        return FailedLoad(path + ": " + e.what());
    } catch (...) {
        return FailedLoad(path + ": the load failed");
    }
}

std::string_view OutcomeMessage(LoadResult result) {
    switch (result) {
        case LoadResult::CannotOpen:
            return "Failed to open file.";
        case LoadResult::UnknownFormat:
            return "Error: Cannot determine tracing log format";
        case LoadResult::Failed:
            return "Failed to load file.";
        case LoadResult::Loaded:
        case LoadResult::Stopped:
            break;
    }
    return {};
}

}  // namespace sondar
