#include "model/KernelLoad.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

#include "model/JobPipeline.h"
#include "model/KernelLine.h"
#include "model/LineJob.h"
#include "model/LineReader.h"
#include "model/LogLoad.h"
#include "model/Process.h"
#include "model/ProcessFiler.h"

namespace sondar {
namespace {

// Takes a job's entries into the model and queues them, per process, for the
// filing threads. A job read with another message column than the lines
// before it left is read again, line by line and filed here, with the right one.
void Commit(LogLoad& load, LineJob& job, ProcessFiler& filer) {
    CLogModel& model = load.Model();
    if (job.error) std::rethrow_exception(job.error);
    if (job.assumed.messageColumn != model.m_messageColumn) {
        filer.Drain();  // the lines filed here come after everything queued
        LineReader reader(std::string_view(job.bytes.data(), job.bytes.size()));
        std::string_view raw;
        while (reader.ReadLogLine(raw) != -1)
            ParseKernelLine(load, raw);
        return;
    }
    model.Texts().Adopt(job.texts);
    CLogDetail* entries = job.entries.data();
    const std::size_t count = job.entries.size();
    model.m_entries.Adopt(std::move(job.entries));
    TextPool& pool = model.Pool();
    const KernelLine plain;
    auto special = job.special.begin();
    // The job's entries per process, in file order; a log has few processes.
    std::vector<std::pair<CProcess*, std::vector<CLogDetail*>>> byProcess;
    std::size_t last = 0;
    for (std::size_t i = 0; i < count; ++i) {
        CLogDetail* e = &entries[i];
        const PooledTexts& p = job.pooled[i];
        e->m_threadName = pool.Intern(p.threadName);
        // Most lines carry nothing for an extra record.
        const bool isSpecial = special != job.special.end() && special->first == i;
        if (isSpecial || !p.sqlTable.empty()) {
            e->m_extra = InternExtra(model, isSpecial ? special->second : plain, p.sqlTable);
        }
        if (isSpecial) ++special;
        CProcess* process = &FindOrCreateProcess(load, *e);
        if (last >= byProcess.size() || byProcess[last].first != process) {
            last = 0;
            while (last < byProcess.size() && byProcess[last].first != process)
                ++last;
            if (last == byProcess.size())
                byProcess.emplace_back(process, std::vector<CLogDetail*>{});
        }
        byProcess[last].second.push_back(e);
    }
    for (auto& [process, entries] : byProcess)
        filer.Add(*process, std::move(entries));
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
    CLogModel& model = load.Model();
    ProcessFiler filer(std::clamp(workers / 2, 1u, 4u));
    KernelLineState base = KernelStateOf(model);
    base.hasUbe = false;
    // The message column the lines after the last filed job start with; the
    // filing thread checks what each job assumed.
    std::atomic<std::int32_t> column = model.m_messageColumn;
    JobPipeline<LineJob, ReadLineJob> pipeline(source, load.Options().jobBytes, workers,
                                               [&](LineJob& job) {
                                                   job.Reset();
                                                   job.assumed = base;
                                                   job.assumed.messageColumn = column;
                                               });
    const std::uint64_t step = load.Options().progressStep;
    std::uint64_t nextReport = step;
    while (LineJob* job = pipeline.Next()) {
        Commit(load, *job, filer);
        const std::uint64_t read = job->endOffset;
        column = model.m_messageColumn;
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
