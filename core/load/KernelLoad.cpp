#include "load/KernelLoad.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

#include "load/JobPipeline.h"
#include "load/LineJob.h"
#include "load/ProcessFiler.h"
#include "model/LogLoad.h"
#include "model/Process.h"
#include "parse/KernelLine.h"
#include "platform/LineReader.h"
#include "platform/ModelMemory.h"

namespace sondar {
namespace {

// Takes a job's entries into the model and queues them, per process, for the
// filing threads. A job read with another message column than the lines
// before it left is read again, line by line and filed here, with the right one.
void Commit(LogLoad& load, LineJob& job, ProcessFiler& filer, SharedPools& pools,
            std::vector<ProcessFiler::Piece>& pieces) {
    CLogModel& model = load.Model();
    if (job.error) std::rethrow_exception(job.error);
    if (job.assumed.messageColumn != model.m_messageColumn) {
        filer.Drain();                        // the lines filed here come after everything queued
        std::lock_guard lock(pools.Mutex());  // the readers intern too
        LineReader reader(std::string_view(job.bytes.data(), job.bytes.size()));
        std::string_view raw;
        while (reader.ReadLogLine(raw) != -1)
            ParseKernelLine(load, raw);
        return;
    }
    const CLogDetail* first = job.entries.data();
    const auto base = static_cast<std::uint32_t>(model.m_entries.size());
    model.m_entries.Adopt(std::move(job.entries));
    pieces.clear();
    for (ProcessGroup& group : job.groups)
        pieces.push_back({&FindOrCreateProcess(load, *group.entries.front()),
                          std::move(group.entries), std::move(group.keys)});
    filer.AddAll(pieces, first, base);
    model.m_messageColumn = job.result.messageColumn;
    if (job.styleSeen) model.m_headerStyle = job.result.headerStyle;
    model.m_hasUbe = model.m_hasUbe || job.result.hasUbe;
}

// Waits for the filing threads and puts the timing gaps of every process into
// the model's list, in file order.
void FinishFiling(CLogModel& model, ProcessFiler& filer) {
    filer.Drain();
    std::vector<CLogDetail*> gaps = filer.TakeGaps();
    if (gaps.empty()) return;
    gaps.insert(gaps.end(), model.m_timingGaps.begin(), model.m_timingGaps.end());
    std::sort(gaps.begin(), gaps.end(),
              [](const CLogDetail* a, const CLogDetail* b) { return a->m_index < b->m_index; });
    model.m_timingGaps = std::move(gaps);
}

}  // namespace

bool LoadKernelLines(LogLoad& load, ByteSource& source, std::uint64_t fileSize, unsigned workers) {
    const platform::BulkFill bulk;
    CLogModel& model = load.Model();
    ProcessFiler filer(std::clamp(workers / 2, 1u, 4u), load.Options().processFiling);
    SharedPools pools(model);
    KernelLineState base = KernelStateOf(model);
    base.hasUbe = false;
    // The message column the lines after the last filed job start with.
    std::atomic<std::int32_t> column = model.m_messageColumn;
    auto prepare = [&](LineJob& job) {
        job.Reset();
        job.pools = &pools;
        // Read with the column known now; the filing thread checks it.
        job.assumed = base;
        job.assumed.messageColumn = column.load(std::memory_order_relaxed);
    };
    // However the load ends, the entries filed keep their messages.
    auto keep = [&pools](MessageStore& messages) { pools.Keep(messages.Arena()); };
    JobPipeline<LineJob, ReadLineJob, MessageStore> pipeline(source, load.Options().jobBytes,
                                                             workers, prepare, keep);
    const std::uint64_t step = load.Options().progressStep;
    std::uint64_t nextReport = step;
    std::vector<ProcessFiler::Piece> pieces;
    while (LineJob* job = pipeline.Next()) {
        Commit(load, *job, filer, pools, pieces);
        const std::uint64_t read = job->endOffset;
        column.store(model.m_messageColumn, std::memory_order_relaxed);
        pipeline.Done(job);
        const bool report = read >= nextReport;
        if (report) nextReport = read + step;
        if (report ? !load.Report(read, fileSize) : load.StopAsked()) {
            load.SetStopped();
            FinishFiling(model, filer);
            return false;
        }
    }
    FinishFiling(model, filer);
    load.ReportDone(pipeline.BytesRead(), fileSize);
    return true;
}

}  // namespace sondar
