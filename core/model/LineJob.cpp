#include "model/LineJob.h"

#include <algorithm>
#include <cstring>

#include "model/LineReader.h"

namespace sondar {
namespace {

// At most this many entries come from the bytes: every LF, every CR not
// followed by LF, and the pieces of lines longer than the longest line.
std::size_t MaxEntries(const std::vector<char>& bytes) {
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    std::size_t n = bytes.size() / LineReader::kMaxLine + 1;
    n += static_cast<std::size_t>(std::count(p, end, '\n'));  // one vector pass, no call per line
    if (std::memchr(p, '\r', bytes.size()) == nullptr) return n;
    for (const char* q = p; q < end; ++q) {
        if (*q == '\r' && (q + 1 == end || q[1] != '\n')) ++n;
    }
    return n;
}

// The group of the entry's process; a job holds few processes, often in runs.
std::vector<CLogDetail*>& GroupOf(std::vector<ProcessGroup>& groups, std::uint32_t pid,
                                  std::size_t& last) {
    if (last < groups.size() && groups[last].pid == pid) return groups[last].entries;
    for (last = 0; last < groups.size(); ++last) {
        if (groups[last].pid == pid) return groups[last].entries;
    }
    groups.push_back({pid, {}});
    return groups.back().entries;
}

}  // namespace

// Reads the job's lines into whole entries, grouped by process: the filing
// thread only hands the groups on.
void ReadLineJob(LineJob& job, MessageStore& messages) {
    try {
        KernelLineState state = job.assumed;
        LineReader reader(std::string_view(job.bytes.data(), job.bytes.size()));
        const std::size_t most = MaxEntries(job.bytes);
        job.entries.reserve(most);
        SharedPools& pools = *job.pools;
        PoolCache& cache = job.cache;
        std::string_view raw;
        KernelLine line;
        std::size_t group = 0;
        const std::uint32_t noStyle = 2;
        while (reader.ReadLogLine(raw) != -1) {
            state.headerStyle = noStyle;
            const bool keep = ReadKernelLine(raw, state, line);
            if (state.headerStyle != noStyle) {
                job.styleSeen = true;
                job.result.headerStyle = state.headerStyle;
            }
            if (!keep) continue;
            const std::size_t hash = MessageStore::HashOf(line.message);
            messages.Prefetch(hash);
            CLogDetail& e = job.entries.emplace_back();
            FillEntry(e, line);
            e.m_threadName = cache.Intern(pools, line.threadName);
            // Most lines carry nothing for an extra record.
            if (!line.kind.eventText.empty() || !line.sql.table.empty() ||
                !TimeFieldsFit(line.hour, line.minute, line.second, line.microsecond)) {
                e.m_extra =
                    cache.Intern(pools, KernelExtra(line, cache.Intern(pools, line.kind.eventText),
                                                    cache.Intern(pools, line.sql.table)));
            }
            e.m_message = messages.Store(line.message, hash);
            GroupOf(job.groups, e.m_pid, group).push_back(&e);
        }
        job.result.messageColumn = state.messageColumn;
        job.result.hasUbe = state.hasUbe;
    } catch (...) {
        job.error = std::current_exception();
    }
}

void LineJobWorkers::Run(MessageStore& messages) {
    for (;;) {
        LineJob* job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) return;
            job = m_queue.front();
            m_queue.pop_front();
        }
        ReadLineJob(*job, messages);
        {
            std::lock_guard lock(m_mutex);
            job->done = true;
        }
        m_finished.notify_all();
    }
}

}  // namespace sondar
