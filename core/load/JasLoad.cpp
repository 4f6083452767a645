#include "load/JasLoad.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "load/JasJob.h"
#include "load/JasUserLanes.h"
#include "load/JobPipeline.h"
#include "load/ProcessFiler.h"
#include "model/LogLoad.h"
#include "model/Process.h"

namespace sondar {
namespace {

// What the filing thread keeps across jobs.
struct Filing {
    LogLoad& load;
    JasDictionary& dictionary;
    TextArena texts;  // the messages of lines settled here; the model's at the end
};

// A line read as if no statement waited, while one did: settled again with
// the load's statement state.
void Resettle(Filing& f, JasJob& job, std::size_t i) {
    JasLine& line = job.lines[i];
    CLogDetail* e = job.first + i;
    const std::string_view own = line.header.message;
    EntryKind kind;
    std::string_view message;
    if (!SettleJasStatement(line, own, f.load.m_jasParams, kind, message)) return;
    e->m_kind = kind;
    e->m_returnValue = 0;
    if (message.data() != own.data() || message.size() != own.size())
        e->m_message = f.texts.Store(message);
    std::string_view table;
    if (kind == EntryKind::SqlStatement) {
        const SqlParts parts = SplitSqlStatement(e->m_message.view());
        e->m_sqlVerb = parts.verb;
        table = parts.table;
    }
    e->m_extra = f.dictionary.Extra(*job.headers[i], line, {}, table);
}

// Files a job's entries: the lines before its first statement are settled
// when a statement of an earlier job still waits, then the entries go to
// their users' lanes and to their process, in file order. The job itself
// is no longer needed once this returns.
void Commit(Filing& f, JasJob& job, JasUserLanes& lanes, ProcessFiler& filer) {
    CLogModel& model = f.load.Model();
    job.first = job.entries.data();
    const std::size_t count = job.entries.size();
    const auto base = static_cast<std::uint32_t>(model.m_entries.size());
    model.m_entries.Adopt(std::move(job.entries));
    JasParamState& state = f.load.m_jasParams;
    for (std::size_t i = 0; i < job.firstStatement && state.pendingJasParams > 0; ++i)
        Resettle(f, job, i);
    if (job.firstStatement < count) state = std::move(job.stateAfter);

    JasUserLanes::Batch& batch = lanes.Take();
    batch.first = job.first;
    batch.users.resize(count);
    batch.kinds.resize(count);
    batch.lanes.resize(count);
    std::vector<CLogDetail*> entries(count);
    const unsigned laneCount = lanes.Count();
    for (std::size_t i = 0; i < count; ++i) {
        const JasDictionary::Header& header = *job.headers[i];
        // Users are numbered in order of first appearance: found here, in file order.
        if (header.user == nullptr) header.user = &f.load.FindOrCreateUser(header.extra.m_jasUser);
        batch.users[i] = header.user;
        batch.kinds[i] = job.first[i].m_kind;
        batch.lanes[i] = static_cast<std::uint8_t>(header.user->m_number % laneCount);
        entries[i] = job.first + i;
    }
    if (count > 0)
        filer.Add(FindOrCreateProcess(f.load, job.first[0]), std::move(entries), job.first, base);
    lanes.Add(batch);
}

}  // namespace

bool LoadJasLines(LogLoad& load, ByteSource& source, std::uint64_t fileSize, unsigned workers) {
    CLogModel& model = load.Model();
    JasDictionary dictionary(model);
    Filing filing{load, dictionary, {}};
    // However the load ends, the entries filed keep their messages.
    auto keep = [&dictionary](JasReader& reader) { dictionary.Adopt(reader.messages.Arena()); };
    JobPipeline<JasJob, ReadJasJob, JasReader> pipeline(
        source, load.Options().jobBytes, workers,
        [&dictionary](JasJob& job) { job.dictionary = &dictionary; }, keep);
    // Every JAS entry is of process 0 and thread 0: one filing thread for each half.
    ProcessFiler filer(2, load.Options().processFiling);
    JasUserLanes lanes(std::clamp(workers / 3, 1u, 4u), load.Settings());
    const std::uint64_t step = load.Options().progressStep;
    std::uint64_t nextReport = step;
    bool stopped = false;
    while (JasJob* job = pipeline.Next()) {
        if (job->error) std::rethrow_exception(job->error);
        const std::uint64_t read = job->endOffset;
        Commit(filing, *job, lanes, filer);
        pipeline.Done(job);
        const bool report = read >= nextReport;
        if (report) nextReport = read + step;
        if (report ? !load.Report(read, fileSize) : load.StopAsked()) {
            load.SetStopped();
            stopped = true;
            break;
        }
    }
    lanes.Drain();
    filer.Drain();
    model.m_timingGaps = filer.TakeGaps();
    dictionary.Adopt(filing.texts);
    if (!stopped) load.ReportDone(pipeline.BytesRead(), fileSize);
    return !stopped;
}

}  // namespace sondar
