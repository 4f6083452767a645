#include "load/LineJob.h"

#include "platform/LineReader.h"

namespace sondar {
namespace {

// The group of the entry's process. A job holds few processes, often in
// runs, and those are found by a look at the last and a short walk; a job of
// many (a log of one-line processes) finds them through the job's index.
ProcessGroup& GroupOf(LineJob& job, std::uint32_t pid, std::size_t& last) {
    std::vector<ProcessGroup>& groups = job.groups;
    if (last < groups.size() && groups[last].pid == pid) return groups[last];
    if (groups.size() <= LineJob::kWalkedGroups) {
        for (last = 0; last < groups.size(); ++last) {
            if (groups[last].pid == pid) return groups[last];
        }
    } else {
        auto [it, added] = job.groupIndex.try_emplace(pid, groups.size());
        last = it->second;
        if (!added) return groups[last];
    }
    if (groups.size() == LineJob::kWalkedGroups) {
        for (std::size_t i = 0; i < groups.size(); ++i)
            job.groupIndex.emplace(groups[i].pid, i);
        job.groupIndex.emplace(pid, groups.size());
    }
    last = groups.size();
    groups.push_back({pid, {}, {}});
    return groups.back();
}

// Stores each entry's message a few lines after it was read: the store's slot
// for it is fetched from memory first, then the text in that slot, while the
// next lines are read. The messages are views into the job's bytes, which stay put.
class StoreAhead {
public:
    explicit StoreAhead(MessageStore& store) : m_store(store) {}
    void Push(CLogDetail& entry, std::string_view message) {
        const std::size_t hash = MessageStore::HashOf(message);
        m_store.Prefetch(hash);
        if (m_count >= kTextAt) m_store.PrefetchText(m_line[(m_count - kTextAt) % kLines].hash);
        if (m_count >= kLines) Store(m_line[m_count % kLines]);
        m_line[m_count % kLines] = {&entry, message, hash};
        ++m_count;
    }
    // Stores the last ones, in the order they came.
    void Finish() {
        for (std::size_t i = m_count >= kLines ? m_count - kLines : 0; i < m_count; ++i)
            Store(m_line[i % kLines]);
        m_count = 0;
    }

private:
    // The slot's text is fetched kTextAt lines after the slot, and stored
    // kLines lines after the line.
    static constexpr std::size_t kTextAt = 4;
    static constexpr std::size_t kLines = 8;
    struct Line {
        CLogDetail* entry = nullptr;
        std::string_view message;
        std::size_t hash = 0;
    };
    void Store(const Line& line) { line.entry->m_message = m_store.Store(line.message, line.hash); }

    MessageStore& m_store;
    Line m_line[kLines];
    std::size_t m_count = 0;
};

}  // namespace

// Reads the job's lines into whole entries, grouped by process: the filing
// thread only hands the groups on.
void ReadLineJob(LineJob& job, MessageStore& messages) {
    try {
        KernelLineState state = job.assumed;
        // The lines are cut first, in one pass: their count bounds the entries,
        // which must not move once grouped, and zero bytes and UBE marks are
        // looked for in the same pass, not per line.
        const std::string_view all(job.bytes.data(), job.bytes.size());
        job.lines.clear();
        job.ubeMarks.clear();
        const bool anyZero = CutLogLines(all, job.lines, kUbeMark, 2, job.ubeMarks);
        MarksInLines ube(all, job.ubeMarks);
        job.entries.reserve(job.lines.size());
        SharedPools& pools = *job.pools;
        PoolCache& cache = job.cache;
        KernelLine line;
        std::size_t group = 0;
        const std::uint32_t noStyle = 2;
        StoreAhead stored(messages);
        // A line that repeats the header before it has its thread name too:
        // the text interned for the line the memo took it from.
        KernelHeaderMemo memo;
        std::uint64_t threadSerial = 0;
        Text threadText;
        for (const std::string_view cut : job.lines) {
            state.headerStyle = noStyle;
            // Only a line a mark starts in can be a UBE line.
            const bool mayBeUbe = ube.StartsIn(cut);
            const bool keep =
                ReadKernelText(anyZero ? LineText(cut) : cut, state, line, mayBeUbe, &memo);
            if (state.headerStyle != noStyle) {
                job.styleSeen = true;
                job.result.headerStyle = state.headerStyle;
            }
            if (!keep) continue;
            CLogDetail& e = job.entries.emplace_back();
            FillEntry(e, line);
            if (!memo.idsRepeated || memo.serial != threadSerial) {
                threadText = cache.Intern(pools, line.threadName);
                threadSerial = memo.serial;
            }
            e.m_threadName = threadText;
            // Most lines carry nothing for an extra record.
            if (!line.kind.eventText.empty() || !line.sql.table.empty() ||
                !TimeFieldsFit(line.hour, line.minute, line.second, line.microsecond) ||
                !DateFits(line.month, line.day)) {
                e.m_extra =
                    cache.Intern(pools, KernelExtra(line, cache.Intern(pools, line.kind.eventText),
                                                    cache.Intern(pools, line.sql.table)));
            }
            stored.Push(e, line.message);
            ProcessGroup& into = GroupOf(job, e.m_pid, group);
            into.entries.push_back(&e);
            if (IsBsfn(e.m_kind)) {
                CBSFNAnalysis::Key key = CBSFNAnalysis::KeyOf(e.m_kind, line.message);
                const Text name = cache.Intern(pools, key.name);
                key.name = name.view();
                key.nameId = name.id();
                into.keys.push_back(key);
            }
        }
        stored.Finish();
        job.result.messageColumn = state.messageColumn;
        job.result.hasUbe = state.hasUbe;
    } catch (...) {
        job.error = std::current_exception();
    }
}

}  // namespace sondar
