#include "load/FollowLog.h"

#include <algorithm>
#include <unordered_set>

#include "parse/DetectFormat.h"
#include "parse/JasParser.h"
#include "parse/KernelLine.h"
#include "platform/LineReader.h"

namespace sondar {
namespace {

constexpr std::uint64_t kMaxLine = LineReader::kMaxLine;
// Detection reads this many lines in each of its two passes.
constexpr std::uint64_t kDetectLines = 5001;

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// Where the line reader would start its next line after reading `size` bytes
// of which the last line end is just before `lineStart`: a line without an
// end is returned in pieces of kMaxLine bytes, the piece still short waits.
std::uint64_t WholeLinesEnd(std::uint64_t lineStart, std::uint64_t size) {
    return lineStart + (size - lineStart) / kMaxLine * kMaxLine;
}

// The offset after the last line end before `size`, reading backwards.
bool LastLineStart(const std::string& path, std::uint64_t size, std::uint64_t& start,
                   std::string& error) {
    constexpr std::uint64_t kStep = 64 << 10;
    std::uint64_t to = size;
    std::string bytes;
    while (to > 0) {
        const std::uint64_t from = to > kStep ? to - kStep : 0;
        bytes.clear();
        if (!platform::ReadRange(path, from, to, bytes, error)) return false;
        if (bytes.size() != to - from) {
            error = "cut while read";
            return false;
        }
        for (std::size_t i = bytes.size(); i > 0; --i) {
            if (IsLineEnd(bytes[i - 1])) {
                start = from + i;
                return true;
            }
        }
        to = from;
    }
    start = 0;
    return true;
}

struct Detection {
    DetectedFormat found;
    bool final = false;
};

// Detection over the file's first `size` bytes, as a load of a file of that
// size would run it, and whether the lines there are enough for both of its passes.
Detection DetectPrefix(const std::string& path, std::uint64_t size,
                       const DetectionFields& previous) {
    Detection d;
    std::string bytes;
    std::uint64_t want = std::min<std::uint64_t>(size, 1 << 20);
    for (;;) {
        bytes.clear();
        std::string error;
        platform::ReadRange(path, 0, want, bytes, error);
        LineReader counter{std::string_view(bytes)};
        std::string_view raw;
        std::uint64_t lines = 0;
        std::uint64_t filled = 0;
        int n = 0;
        while ((lines < kDetectLines || filled < kDetectLines) &&
               (n = counter.ReadLogLine(raw)) != -1) {
            ++lines;
            if (n > 0) ++filled;
        }
        d.final = lines >= kDetectLines && filled >= kDetectLines;
        if (d.final || want >= size || bytes.size() < want) break;
        want = std::min(size, want * 2);
    }
    CLogModel scratch;
    scratch.m_format = previous.format;
    scratch.m_messageColumn = previous.messageColumn;
    scratch.m_tabCount = previous.tabCount;
    LineReader reader{std::string_view(bytes)};
    d.found.known = DetectFormat(reader, scratch);
    if (d.found.known) {
        d.found.format = scratch.m_format;
        d.found.messageColumn = scratch.m_messageColumn;
        d.found.tabCount = scratch.m_tabCount;
    }
    return d;
}

FollowRead Restart(std::string reason) {
    FollowRead read;
    read.change = FollowChange::Restart;
    read.reason = std::move(reason);
    return read;
}

// The first read works out where the first load stopped and what its
// detection found, from the file: the load's own state holds neither.
bool Settle(FollowCursor& c, std::string& reason) {
    c.settled = true;
    std::string error;
    std::uint64_t lineStart = 0;
    if (!LastLineStart(c.path, c.loadSize, lineStart, error)) {
        reason = "the log cannot be read: " + error;
        return false;
    }
    c.filed = WholeLinesEnd(lineStart, c.loadSize);
    const Detection d = DetectPrefix(c.path, c.filed, c.previous);
    c.detected = d.found;
    c.detectionFinal = d.final;
    return true;
}

}  // namespace

FollowRead ReadAppended(const FollowCursor& cursor) {
    FollowRead read;
    read.cursor = cursor;
    FollowCursor& c = read.cursor;
    // A pipe or a packed log has no appended bytes to read.
    if (!c.plainFile) return read;
    if (!c.continuable && c.detected.known) return Restart("the log was not read whole");

    const platform::FileStamp now = platform::StampOf(c.path);
    if (!now.exists) return read;  // rotated away and not back yet
    if (c.file.exists && !now.SameFile(c.file)) return Restart("another file is at the path now");
    if (now.size < std::max(c.filed, c.settled ? 0 : c.loadSize)) return Restart("the log was cut");
    if (!c.settled && !Settle(c, read.reason)) return Restart(read.reason);
    const bool grew = !c.file.exists || now.size != c.file.size;
    c.file = now;
    if (!grew) return read;
    // A long way behind, the rest is taken in steps: each one's filing stays short.
    const std::uint64_t upTo = std::min(now.size, c.filed + c.stepBytes);
    c.file.size = upTo;
    read.more = upTo < now.size;

    if (!c.detected.known) {
        // Nothing was filed: a file that reads as a log now is loaded afresh.
        if (DetectPrefix(c.path, now.size, c.previous).found.known)
            return Restart("the log's format is known now");
        return read;
    }
    std::string error;
    if (!platform::ReadRange(c.path, c.filed, upTo, read.bytes, error))
        return Restart("the log cannot be read: " + error);
    std::size_t lineStart = read.bytes.size();
    while (lineStart > 0 && !IsLineEnd(read.bytes[lineStart - 1]))
        --lineStart;
    const std::uint64_t end = WholeLinesEnd(c.filed + lineStart, c.filed + read.bytes.size());
    read.bytes.resize(static_cast<std::size_t>(end - c.filed));
    if (read.bytes.empty()) return read;

    if (!c.detectionFinal) {
        // The first lines decide the format: more of them may decide otherwise.
        const Detection d = DetectPrefix(c.path, end, c.previous);
        if (d.found != c.detected) return Restart("the log's format reads differently now");
        c.detectionFinal = d.final;
    }
    c.filed = end;
    read.change = FollowChange::Grew;
    return read;
}

CFollowLog::CFollowLog(std::shared_ptr<CLogModel> model, const LoadOptions& options,
                       const LoadOutcome::Resume& resume, bool formatKnown)
    : m_model(std::move(model)), m_options(options), m_load(*m_model, m_options) {
    m_load.m_jasParams = resume.jasParams;
    m_load.KnowProcesses();
    m_cursor.path = m_model->m_logPath;
    m_cursor.loadSize = resume.size;
    m_cursor.previous = resume.previous;
    m_cursor.plainFile = resume.plainFile;
    m_cursor.continuable = resume.whole && formatKnown;
    m_cursor.detected.known = formatKnown;
    m_cursor.settled = !m_cursor.continuable;
    // The file as the load found it: what came after its size is new.
    m_cursor.file = platform::StampOf(m_cursor.path);
    if (m_cursor.continuable) m_cursor.file.size = resume.size;
}

void CFollowLog::SetStepBytes(std::uint64_t bytes) {
    m_cursor.stepBytes = std::max<std::uint64_t>(bytes, kMaxLine);
}

FollowGrowth CFollowLog::File(FollowRead read) {
    FollowGrowth growth;
    if (read.change == FollowChange::Restart) return growth;
    m_cursor = std::move(read.cursor);
    if (read.change != FollowChange::Grew) return growth;

    CLogModel& model = *m_model;
    growth.entriesBefore = model.m_entries.size();
    growth.processesBefore = model.m_processes.size();
    growth.usersBefore = model.m_usersByNumber.size();
    growth.gapsBefore = model.m_timingGaps.size();
    LineReader reader{std::string_view(read.bytes)};
    std::string_view raw;
    const bool jas = model.m_format == 1;
    while (reader.ReadLogLine(raw) != -1) {
        if (jas) {
            ParseJasLine(m_load, raw);
        } else {
            ParseKernelLine(m_load, raw);
        }
    }

    // The post-pass of a load, for what changed: the ends of the threads that
    // got entries and of their processes, and the lookup of new processes.
    std::unordered_set<const void*> seen;
    std::vector<CProcess*> processes;
    const std::size_t count = model.m_entries.size();
    for (std::size_t i = growth.entriesBefore; i < count; ++i) {
        const CLogDetail& e = *model.m_entries[i];
        CProcess& process = m_load.FindOrCreateProcess(e.m_pid, e.m_timeOfDay);
        if (seen.insert(&process).second) processes.push_back(&process);
        CThread* thread = process.FindThread(e.m_tid);
        if (thread != nullptr && seen.insert(thread).second) {
            growth.threads.push_back(thread);
            thread->m_end = thread->m_entries.empty() ? 0 : thread->m_entries.back()->m_timeOfDay;
        }
        if (jas && e.m_owner < model.m_usersByNumber.size()) {
            const CJASUser* user = model.m_usersByNumber[e.m_owner];
            if (seen.insert(user).second) growth.users.push_back(user);
        }
    }
    for (CProcess* process : processes) {
        process->m_end = 0;
        for (const auto& thread : process->m_threads)
            process->m_end = std::max(process->m_end, thread->m_end);
    }
    growth.processes.assign(processes.begin(), processes.end());
    if (model.m_processes.size() != growth.processesBefore) model.IndexProcesses();
    return growth;
}

FollowChange CFollowLog::Step(FollowGrowth* growth, std::string* reason) {
    FollowRead read = ReadAppended(m_cursor);
    const FollowChange change = read.change;
    if (reason != nullptr) *reason = read.reason;
    FollowGrowth grown = File(std::move(read));
    if (growth != nullptr) *growth = std::move(grown);
    return change;
}

}  // namespace sondar
