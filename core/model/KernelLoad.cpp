#include "model/KernelLoad.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/KernelLine.h"
#include "model/LineChunker.h"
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

// Jobs in file order: a reading thread cuts the file and hands the jobs to
// the workers; the calling thread takes them back in order and queues their
// entries for the filing threads.
class Pipeline {
public:
    Pipeline(LogLoad& load, ByteSource& source, unsigned workers)
        : m_base(KernelStateOf(load.Model())),
          m_column(load.Model().m_messageColumn),
          m_depth(workers + 2),
          m_chunker(source, load.Options().jobBytes),
          m_pool(workers) {
        m_base.hasUbe = false;
        m_reader = std::thread([this] { ReadAll(); });
    }
    ~Pipeline() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_reader.join();
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // The next job in file order once its lines are read; null after the last.
    LineJob* Next() {
        LineJob* job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return !m_ordered.empty() || m_readerDone; });
            if (m_ordered.empty()) {
                if (m_readError) std::rethrow_exception(m_readError);
                return nullptr;
            }
            job = m_ordered.front();
            m_ordered.pop_front();
        }
        m_pool.WaitFor(*job);
        return job;
    }
    // A filed job goes back to be filled again; `column` is the message column
    // the lines after it start with.
    void Done(LineJob* job, std::int32_t column) {
        {
            std::lock_guard lock(m_mutex);
            m_column = column;
            m_spare.push_back(job);
        }
        m_changed.notify_all();
    }
    std::uint64_t BytesRead() {
        std::lock_guard lock(m_mutex);
        return m_bytesRead;
    }

private:
    void ReadAll() {
        try {
            for (;;) {
                LineJob* job;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [&] {
                        return m_stop || !m_spare.empty() || m_jobs.size() < m_depth;
                    });
                    if (m_stop) return;
                    if (m_spare.empty()) {
                        m_jobs.push_back(std::make_unique<LineJob>());
                        job = m_jobs.back().get();
                    } else {
                        job = m_spare.back();
                        m_spare.pop_back();
                    }
                    job->Reset();
                    // Read with the column known now; the filing thread checks it.
                    job->assumed = m_base;
                    job->assumed.messageColumn = m_column;
                }
                const bool more = m_chunker.Next(*job);
                {
                    std::lock_guard lock(m_mutex);
                    m_bytesRead = m_chunker.BytesRead();
                    if (!more) {
                        m_readerDone = true;
                    } else {
                        m_ordered.push_back(job);
                    }
                }
                if (more) m_pool.Submit(job);
                m_changed.notify_all();
                if (!more) return;
            }
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_readError = std::current_exception();
            m_readerDone = true;
            m_changed.notify_all();
        }
    }

    KernelLineState m_base;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::int32_t m_column;
    const std::size_t m_depth;
    LineChunker m_chunker;  // used by the reading thread only
    std::vector<std::unique_ptr<LineJob>> m_jobs;
    std::deque<LineJob*> m_ordered;
    std::vector<LineJob*> m_spare;
    std::uint64_t m_bytesRead = 0;
    bool m_stop = false;
    bool m_readerDone = false;
    std::exception_ptr m_readError;
    // Declared after the jobs: the workers finish every job before the jobs go.
    LineJobWorkers m_pool;
    std::thread m_reader;
};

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
    Pipeline pipeline(load, source, workers);
    const std::uint64_t step = load.Options().progressStep;
    std::uint64_t nextReport = step;
    while (LineJob* job = pipeline.Next()) {
        Commit(load, *job, filer);
        const std::uint64_t read = job->endOffset;
        pipeline.Done(job, model.m_messageColumn);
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
