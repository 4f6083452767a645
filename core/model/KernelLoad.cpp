#include "model/KernelLoad.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/KernelLine.h"
#include "model/LineReader.h"
#include "model/Process.h"
#include "model/ProcessFiler.h"
#include "model/SondarDoc.h"

namespace sondar {
namespace {

// What of a line the filing thread still needs: texts for the document's
// pools, and the message until it is stored.
struct PooledTexts {
    std::string_view message;     // in the job's bytes
    std::string_view threadName;  // in the job's bytes
    std::string_view sqlTable;    // in the job's bytes, then in the stored message
};

// A run of whole raw lines and the entries read from them. Jobs are used
// again, so their buffers are allocated once per load.
struct Job {
    CSondarDoc* doc = nullptr;
    std::vector<char> bytes;
    std::uint64_t endOffset = 0;  // bytes of the file read up to the end of this job
    KernelLineState assumed;      // the state the lines were read with
    KernelLineState result;       // the state after them
    bool styleSeen = false;       // a line had a separator
    std::vector<CLogDetail> entries;
    std::vector<PooledTexts> pooled;
    // The few lines with an event text or odd time fields, for their extra records.
    std::vector<std::pair<std::size_t, KernelLine>> special;
    TextArena texts;
    std::exception_ptr error;
    bool done = false;

    void Reset() {
        bytes.clear();
        styleSeen = false;
        entries = {};
        pooled.clear();
        special.clear();
        texts = TextArena();
        error = nullptr;
        done = false;
    }
};

// At most this many entries come from the bytes: every LF, every CR not
// followed by LF, and the pieces of lines longer than the longest line.
std::size_t MaxEntries(const std::vector<char>& bytes) {
    std::size_t n = bytes.size() / LineReader::kMaxLine + 1;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', end - q)));) {
        ++n;
        ++q;
    }
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\r', end - q)));) {
        if (q + 1 == end || q[1] != '\n') ++n;
        ++q;
    }
    return n;
}

// Reads the job's lines into entries and stores their messages in storage
// sized exactly, so nothing but the interning is left for the filing thread.
void ReadJob(Job& job) {
    try {
        KernelLineState state = job.assumed;
        LineReader reader(std::string_view(job.bytes.data(), job.bytes.size()));
        const std::size_t most = MaxEntries(job.bytes);
        job.entries.reserve(most);
        job.pooled.reserve(most);
        std::string_view raw;
        KernelLine line;
        std::size_t textBytes = 0;
        const std::uint32_t noStyle = 2;
        while (reader.ReadLogLine(raw) != -1) {
            state.headerStyle = noStyle;
            const bool keep = ReadKernelLine(raw, state, line);
            if (state.headerStyle != noStyle) {
                job.styleSeen = true;
                job.result.headerStyle = state.headerStyle;
            }
            if (!keep) continue;
            CLogDetail& e = job.entries.emplace_back();
            FillEntry(e, line);
            e.m_document = job.doc;
            job.pooled.push_back({line.message, line.threadName, line.sql.table});
            if (!line.message.empty()) textBytes += sizeof(std::uint32_t) + line.message.size();
            if (!line.kind.eventText.empty() ||
                !TimeFieldsFit(line.hour, line.minute, line.second, line.microsecond)) {
                job.special.emplace_back(job.entries.size() - 1, std::move(line));
            }
        }
        job.result.messageColumn = state.messageColumn;
        job.result.hasUbe = state.hasUbe;

        job.texts = TextArena(std::max<std::size_t>(textBytes, 1));
        for (std::size_t i = 0; i < job.entries.size(); ++i) {
            PooledTexts& p = job.pooled[i];
            const Text message = job.texts.Store(p.message);
            job.entries[i].m_message = message;
            if (!p.sqlTable.empty()) {
                // The table is a piece of the message: point at the stored copy.
                const auto offset = static_cast<std::size_t>(p.sqlTable.data() - p.message.data());
                p.sqlTable = message.view().substr(offset, p.sqlTable.size());
            }
        }
    } catch (...) {
        job.error = std::current_exception();
    }
}

// Worker threads taking jobs in order of submission.
class Workers {
public:
    explicit Workers(unsigned n) {
        for (unsigned i = 0; i < n; ++i)
            m_threads.emplace_back([this] { Run(); });
    }
    ~Workers() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads)
            t.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void Submit(Job* job) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(job);
        }
        m_wake.notify_one();
    }
    void WaitFor(Job& job) {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [&] { return job.done; });
    }

private:
    void Run() {
        for (;;) {
            Job* job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
                if (m_queue.empty()) return;
                job = m_queue.front();
                m_queue.pop_front();
            }
            ReadJob(*job);
            {
                std::lock_guard lock(m_mutex);
                job->done = true;
            }
            m_finished.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<Job*> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// Cuts the file into jobs that each hold whole raw lines. Every CR or LF ends a
// line, so the byte after one always starts a line; a run without any is cut
// into 8,192-byte lines from its start.
class Chunker {
public:
    Chunker(ByteSource& source, std::size_t jobBytes)
        : m_source(source), m_jobBytes(std::max<std::size_t>(jobBytes, 1)) {}

    // False at the end of the data. The last, unterminated piece shorter than a
    // whole line is never handed out, as the line reader drops it too.
    bool Next(Job& job) {
        std::size_t cut = 0;
        for (;;) {
            if (m_eof || m_carry.size() >= m_jobBytes) {
                cut = Cut();
                if (cut > 0 || m_eof) break;
            }
            const std::size_t old = m_carry.size();
            const std::size_t want = std::max<std::size_t>(m_jobBytes, 4096);
            m_carry.resize(old + want);
            const long n = m_source.Read(m_carry.data() + old, want);
            const std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
            m_carry.resize(old + got);
            m_offset += got;
            if (got == 0) m_eof = true;
        }
        if (cut == 0) return false;
        job.bytes.assign(m_carry.begin(), m_carry.begin() + static_cast<std::ptrdiff_t>(cut));
        m_carry.erase(m_carry.begin(), m_carry.begin() + static_cast<std::ptrdiff_t>(cut));
        job.endOffset = m_offset - m_carry.size();
        return true;
    }

    std::uint64_t BytesRead() const { return m_offset; }

private:
    std::size_t Cut() const {
        const char* data = m_carry.data();
        for (std::size_t i = m_carry.size(); i > 0; --i) {
            if (data[i - 1] == '\n' || data[i - 1] == '\r') return i;
        }
        // No line end at all: whole 8,192-byte lines only.
        const std::size_t line = LineReader::kMaxLine;
        return m_carry.size() / line * line;
    }

    ByteSource& m_source;
    std::size_t m_jobBytes;
    std::vector<char> m_carry;
    std::uint64_t m_offset = 0;
    bool m_eof = false;
};

// Files a job's entries. A job read with another message column than the
// lines before it left is read again, line by line, with the right one.
void Commit(CSondarDoc& doc, Job& job, ProcessFiler& filer) {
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

// Jobs in file order: a reading thread cuts the file and hands the jobs to
// the workers; the calling thread takes them back in order to file them.
class Pipeline {
public:
    Pipeline(CSondarDoc& doc, ByteSource& source, unsigned workers)
        : m_doc(doc),
          m_base(KernelStateOf(doc)),
          m_column(doc.m_messageColumn),
          m_depth(workers + 2),
          m_chunker(source, doc.m_loadJobBytes),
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
    Job* Next() {
        Job* job;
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
    void Done(Job* job, std::int32_t column) {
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
                Job* job;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [&] {
                        return m_stop || !m_spare.empty() || m_jobs.size() < m_depth;
                    });
                    if (m_stop) return;
                    if (m_spare.empty()) {
                        m_jobs.push_back(std::make_unique<Job>());
                        job = m_jobs.back().get();
                    } else {
                        job = m_spare.back();
                        m_spare.pop_back();
                    }
                    job->Reset();
                    job->doc = &m_doc;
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

    CSondarDoc& m_doc;
    KernelLineState m_base;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::int32_t m_column;
    const std::size_t m_depth;
    Chunker m_chunker;  // used by the reading thread only
    std::vector<std::unique_ptr<Job>> m_jobs;
    std::deque<Job*> m_ordered;
    std::vector<Job*> m_spare;
    std::uint64_t m_bytesRead = 0;
    bool m_stop = false;
    bool m_readerDone = false;
    std::exception_ptr m_readError;
    // Declared after the jobs: the workers finish every job before the jobs go.
    Workers m_pool;
    std::thread m_reader;
};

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
    Pipeline pipeline(doc, source, workers);
    std::uint64_t nextReport = doc.m_progressStep;
    while (Job* job = pipeline.Next()) {
        Commit(doc, *job, filer);
        const std::uint64_t read = job->endOffset;
        pipeline.Done(job, doc.m_messageColumn);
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
