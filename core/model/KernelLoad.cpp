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
#include "model/SondarDoc.h"

namespace sondar {
namespace {

// Texts of an entry that the document's pool interns when the job is filed.
struct PooledTexts {
    std::string_view threadName;  // in the job's bytes
    std::string_view sqlTable;    // in the job's stored message
};

// A run of whole raw lines and the entries read from them.
struct Job {
    CSondarDoc* doc = nullptr;
    std::vector<char> bytes;
    std::uint64_t endOffset = 0;  // bytes of the file read up to the end of this job
    KernelLineState assumed;      // the state the lines were read with
    KernelLineState result;       // the state after them
    bool styleSeen = false;       // a line had a separator
    std::unique_ptr<CLogDetail[]> entries;
    std::size_t count = 0;
    std::vector<PooledTexts> pooled;
    TextArena texts;
    std::exception_ptr error;
    bool done = false;
};

// Reads the job's lines, then builds their entries and texts in storage sized
// exactly, so nothing but the interning is left for the filing thread.
void ReadJob(Job& job) {
    try {
        KernelLineState state = job.assumed;
        LineReader reader(std::string_view(job.bytes.data(), job.bytes.size()));
        std::string_view raw;
        std::vector<KernelLine> lines;
        lines.reserve(job.bytes.size() / 64);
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
            if (!line.message.empty()) textBytes += sizeof(std::uint32_t) + line.message.size();
            if (!line.kind.eventText.empty()) {
                textBytes += sizeof(std::uint32_t) + line.kind.eventText.size();
            }
            lines.push_back(std::move(line));
        }
        job.result.messageColumn = state.messageColumn;
        job.result.hasUbe = state.hasUbe;

        job.texts = TextArena(std::max<std::size_t>(textBytes, 1));
        job.count = lines.size();
        job.entries = std::make_unique<CLogDetail[]>(job.count);
        job.pooled.resize(job.count);
        for (std::size_t i = 0; i < job.count; ++i) {
            const KernelLine& l = lines[i];
            CLogDetail& e = job.entries[i];
            FillEntry(e, l);
            e.m_document = job.doc;
            e.m_message = job.texts.Store(l.message);
            e.m_eventText = job.texts.Store(l.kind.eventText);
            PooledTexts& p = job.pooled[i];
            p.threadName = l.threadName;
            if (!l.sql.table.empty()) {
                // The table is a piece of the message: point at the stored copy.
                const auto offset = static_cast<std::size_t>(l.sql.table.data() - l.message.data());
                p.sqlTable = e.m_message.view().substr(offset, l.sql.table.size());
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
void Commit(CSondarDoc& doc, Job& job) {
    if (job.error) std::rethrow_exception(job.error);
    if (job.assumed.messageColumn != doc.m_messageColumn) {
        LineReader reader(std::string_view(job.bytes.data(), job.bytes.size()));
        std::string_view raw;
        while (reader.ReadLogLine(raw) != -1)
            ParseKernelLine(doc, raw);
        return;
    }
    doc.Texts().Adopt(job.texts);
    CLogDetail* entries = job.entries.get();
    doc.m_entries.Adopt(std::move(job.entries), job.count);
    TextPool& pool = doc.Pool();
    for (std::size_t i = 0; i < job.count; ++i) {
        CLogDetail* e = &entries[i];
        e->m_threadName = pool.Intern(job.pooled[i].threadName);
        e->m_sqlTable = pool.Intern(job.pooled[i].sqlTable);
        DispatchEntry(doc, e);
    }
    doc.m_messageColumn = job.result.messageColumn;
    if (job.styleSeen) doc.m_headerStyle = job.result.headerStyle;
    doc.m_hasUbe = doc.m_hasUbe || job.result.hasUbe;
}

}  // namespace

bool LoadKernelLines(CSondarDoc& doc, ByteSource& source, std::uint64_t fileSize,
                     unsigned workers) {
    Chunker chunker(source, doc.m_loadJobBytes);
    // Declared before the pool, so the pool has finished every job before they go.
    std::deque<std::unique_ptr<Job>> inFlight;
    Workers pool(workers);
    const std::size_t depth = workers + 2;
    bool more = true;
    std::uint64_t nextReport = doc.m_progressStep;
    for (;;) {
        while (more && inFlight.size() < depth) {
            auto job = std::make_unique<Job>();
            job->doc = &doc;
            // The lines are read with the state known now; Commit checks it.
            job->assumed = KernelStateOf(doc);
            job->assumed.hasUbe = false;
            if (!chunker.Next(*job)) {
                more = false;
                break;
            }
            pool.Submit(job.get());
            inFlight.push_back(std::move(job));
        }
        if (inFlight.empty()) break;
        Job& oldest = *inFlight.front();
        pool.WaitFor(oldest);
        Commit(doc, oldest);
        const std::uint64_t read = oldest.endOffset;
        inFlight.pop_front();
        if (doc.m_progress != nullptr && read >= nextReport) {
            nextReport = read + doc.m_progressStep;
            if (!doc.m_progress->OnProgress(read, fileSize)) return false;
        }
    }
    if (doc.m_progress != nullptr) doc.m_progress->OnProgress(chunker.BytesRead(), fileSize);
    return true;
}

}  // namespace sondar
