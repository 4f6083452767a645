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
#include "model/Process.h"
#include "model/ProcessFiler.h"
#include "model/SondarDoc.h"

namespace sondar {
namespace {

// Files a job's entries. A job read with another message column than the
// lines before it left is read again, line by line, with the right one.
void Commit(CSondarDoc& doc, LineJob& job, ProcessFiler& filer) {
    if (job.error) std::rethrow_exception(job.error);
    if (job.assumed.messageColumn != doc.m_messageColumn) {
        filer.Drain();  // the lines filed here come after everything queued
        LineReader reader(std::string_view(job.bytes.data(), job.bytes.size()));
        std::string_view raw;
        while (reader.ReadLogLine(raw) != -1)
            ParseKernelLine(doc, raw);
        return;
    }
    doc.Texts().Adopt(job.texts);
    CLogDetail* entries = job.entries.data();
    const std::size_t count = job.entries.size();
    doc.m_entries.Adopt(std::move(job.entries));
    TextPool& pool = doc.Pool();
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
            e->m_extra = InternExtra(doc, isSpecial ? special->second : plain, p.sqlTable);
        }
        if (isSpecial) ++special;
        CProcess* process = &FindOrCreateProcess(doc, *e);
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
    doc.m_messageColumn = job.result.messageColumn;
    if (job.styleSeen) doc.m_headerStyle = job.result.headerStyle;
    doc.m_hasUbe = doc.m_hasUbe || job.result.hasUbe;
}

// Waits for the filing threads and puts the timing gaps of every process into
// the document's list, in file order.
void FinishFiling(CSondarDoc& doc, ProcessFiler& filer) {
    filer.Drain();
    std::vector<CLogDetail*> gaps = filer.TakeGaps();
    if (gaps.empty()) return;
    gaps.insert(gaps.end(), doc.m_timingGaps.begin(), doc.m_timingGaps.end());
    std::sort(gaps.begin(), gaps.end(),
              [](const CLogDetail* a, const CLogDetail* b) { return a->m_index < b->m_index; });
    doc.m_timingGaps = std::move(gaps);
}

}  // namespace

bool LoadKernelLines(CSondarDoc& doc, ByteSource& source, std::uint64_t fileSize,
                     unsigned workers) {
    ProcessFiler filer(std::clamp(workers / 2, 1u, 4u));
    KernelLineState base = KernelStateOf(doc);
    base.hasUbe = false;
    // The message column the lines after the last filed job start with; the
    // filing thread checks what each job assumed.
    std::atomic<std::int32_t> column = doc.m_messageColumn;
    JobPipeline<LineJob, ReadLineJob> pipeline(source, doc.m_loadJobBytes, workers,
                                               [&](LineJob& job) {
                                                   job.Reset();
                                                   job.doc = &doc;
                                                   job.assumed = base;
                                                   job.assumed.messageColumn = column;
                                               });
    std::uint64_t nextReport = doc.m_progressStep;
    while (LineJob* job = pipeline.Next()) {
        Commit(doc, *job, filer);
        const std::uint64_t read = job->endOffset;
        column = doc.m_messageColumn;
        pipeline.Done(job);
        if (doc.m_progress != nullptr && read >= nextReport) {
            nextReport = read + doc.m_progressStep;
            if (!doc.m_progress->OnProgress(read, fileSize)) {
                FinishFiling(doc, filer);
                return false;
            }
        }
    }
    FinishFiling(doc, filer);
    if (doc.m_progress != nullptr) doc.m_progress->OnProgress(pipeline.BytesRead(), fileSize);
    return true;
}

}  // namespace sondar
