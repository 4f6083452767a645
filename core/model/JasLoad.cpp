#include "model/JasLoad.h"

#include <exception>
#include <string>
#include <vector>

#include "model/JasLine.h"
#include "model/JobPipeline.h"
#include "model/LineReader.h"
#include "model/LogLoad.h"

namespace sondar {
namespace {

// A run of whole raw lines, read into lines and entries on a worker thread.
// Jobs are used again, so their buffers are allocated once per load.
struct JasJob {
    std::vector<char> bytes;
    std::uint64_t endOffset = 0;
    std::vector<JasLine> lines;  // views into `bytes`
    std::vector<CLogDetail> entries;
    TextArena texts;
    std::exception_ptr error;
    bool done = false;
};

// Reads the job's lines and stores their messages in storage sized exactly.
void ReadJasJob(JasJob& job) {
    try {
        LineReader reader(std::string_view(job.bytes.data(), job.bytes.size()));
        std::string_view raw;
        std::size_t textBytes = 0;
        job.lines.clear();
        while (reader.ReadLogLine(raw) != -1) {
            JasLine& line = job.lines.emplace_back();
            if (!ReadJasLine(raw, line)) {
                job.lines.pop_back();
                continue;
            }
            // A "Param" line's message is stored on filing, when it is known which one.
            if (!line.hasParam && line.messageSize > 0)
                textBytes += sizeof(std::uint32_t) + line.messageSize;
        }
        job.texts = TextArena(std::max<std::size_t>(textBytes, 1));
        job.entries = {};
        job.entries.reserve(job.lines.size());
        std::string scratch;
        for (const JasLine& line : job.lines) {
            CLogDetail& e = job.entries.emplace_back();
            FillJasEntry(e, line);
            if (!line.hasParam) e.m_message = job.texts.Store(JasMessageText(line, scratch));
        }
    } catch (...) {
        job.error = std::current_exception();
    }
}

// Files a job's entries in file order.
void Commit(LogLoad& load, JasJob& job, JasHeaderCache& headers) {
    CLogModel& model = load.Model();
    model.Texts().Adopt(job.texts);
    CLogDetail* entries = job.entries.data();
    const std::size_t count = job.entries.size();
    model.m_entries.Adopt(std::move(job.entries));
    for (std::size_t i = 0; i < count; ++i)
        StoreJasLine(load, &headers, job.lines[i], &entries[i]);
}

}  // namespace

bool LoadJasLines(LogLoad& load, ByteSource& source, std::uint64_t fileSize, unsigned workers) {
    JasHeaderCache headers;
    JobPipeline<JasJob, ReadJasJob> pipeline(source, load.Options().jobBytes, workers,
                                             [](JasJob&) {});
    const std::uint64_t step = load.Options().progressStep;
    std::uint64_t nextReport = step;
    while (JasJob* job = pipeline.Next()) {
        if (job->error) std::rethrow_exception(job->error);
        Commit(load, *job, headers);
        const std::uint64_t read = job->endOffset;
        pipeline.Done(job);
        const bool report = read >= nextReport;
        if (report) nextReport = read + step;
        if (report ? !load.Report(read, fileSize) : load.StopAsked()) {
            load.SetStopped();
            return false;
        }
    }
    load.ReportDone(pipeline.BytesRead(), fileSize);
    return true;
}

}  // namespace sondar
