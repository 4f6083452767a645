#include "export/TraceWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/JsonWriter.h"
#include "export/LineNumbers.h"
#include "export/OrderedWork.h"
#include "export/Output.h"
#include "model/CallTree.h"
#include "model/LogModel.h"
#include "model/SpanModel.h"
#include "platform/Cores.h"
#include "text/Search.h"

namespace sondar {
namespace {

constexpr std::uint32_t kJasPid = 1;
constexpr std::uint64_t kSecond = 1'000'000;

std::string_view SqlVerb(const CLogDetail& e) {
    switch (e.m_sqlVerb) {
        case 1:
            return "SELECT";
        case 2:
            return "UPDATE";
        case 3:
            return "INSERT";
        case 4:
            return "DELETE";
        default:
            break;
    }
    const std::string_view m = e.m_message.view();
    return m.substr(0, m.find(' '));
}

// A parameter line "IN->[  1] szName      [value]" as "szName [value]": the
// padding the log aligns its columns with goes, the value stays as written.
std::string_view CompactParameter(std::string_view message, std::string& scratch) {
    const std::string_view line = TrimBlanks(message);
    const std::size_t index = line.find(']');
    if (index == std::string_view::npos) return line;
    const std::string_view rest = TrimBlanks(line.substr(index + 1));
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) return rest;
    scratch.assign(rest.substr(0, space)).append(" ").append(TrimBlanks(rest.substr(space)));
    return scratch;
}

// The user a call line names: "... from X for USER. Application Name [..]".
std::string_view CallUser(std::string_view message) {
    const std::size_t at = message.find(" for ");
    if (at == std::string_view::npos) return {};
    std::string_view user = message.substr(at + 5);
    return TrimBlanks(user.substr(0, user.find('.')));
}

std::string_view SpanCategory(const CSpan& s) {
    switch (s.m_kind) {
        case SpanKind::Call:
            return "bsfn";
        case SpanKind::Sql:
            return "sql";
        case SpanKind::Er:
            return "er";
        case SpanKind::Ube:
            return "ube";
    }
    return "";
}

// Events per second of one series: (second, count), seconds rising.
using Rate = std::vector<std::pair<std::uint64_t, std::uint32_t>>;

void Count(Rate& rate, std::uint64_t time) {
    const std::uint64_t second = time / kSecond;
    if (!rate.empty() && rate.back().first == second) {
        ++rate.back().second;
    } else {
        rate.emplace_back(second, 1);
    }
}

// One thread (or JAS user) on the timeline.
struct Lane {
    std::uint32_t pid = 0;
    std::uint32_t tid = 0;
    std::uint32_t threadSort = 0;
    std::uint32_t process = 0;  // the lane's process among the lanes' processes
    std::string threadName;
    CCallTree::EntrySpan entries;
    std::uint64_t start = 0;  // the time axis at the lane's clock entry
    // What the lane shows, for a trace of one node.
    const CProcess* ownerProcess = nullptr;
    const void* owner = nullptr;  // the thread or the JAS user
};

struct Process {
    std::uint32_t pid = 0;
    std::uint32_t sort = 0;
    std::string name;
};

// What one lane gives the trace: its events, and what the process counters need.
struct LaneText {
    std::string events;  // each event starts with ",\n    "
    Rate statements;
    Rate errors;
};

class LaneWriter {
public:
    LaneWriter(const CallTreeSource& source, const Lane& lane,
               const std::vector<std::uint32_t>& lines)
        : m_source(source), m_lane(lane), m_lines(lines) {}

    LaneText Write();

private:
    void Begin(std::string_view name, std::string_view category, std::string_view phase,
               std::uint64_t ts);
    void Owner() {
        m_json.Field("pid", m_lane.pid);
        m_json.Field("tid", m_lane.tid);
    }
    void Metadata(std::string_view what, std::string_view name, std::uint32_t sort);
    void Common(const CLogDetail& e);
    void Span(const CSpan& s);
    void CallArgs(const CSpan& s);
    void BlockArgs(const CLogDetail& e);
    void Parameters(std::string_view key, EntryKind kind, std::uint32_t from);
    void Mark(const CSpanMark& m);

    const CallTreeSource& m_source;
    const Lane& m_lane;
    const std::vector<std::uint32_t>& m_lines;  // each entry's line in the file, or empty
    CSpanLane m_spans;
    Output m_out;
    JsonWriter m_json{m_out};
    char m_clock[32] = {};
    std::string m_parameter;  // a parameter line as written out
};

void LaneWriter::Begin(std::string_view name, std::string_view category, std::string_view phase,
                       std::uint64_t ts) {
    m_out.Append(",\n    ");
    m_json.BeginObject();
    m_json.Field("name", name);
    m_json.Field("cat", category);
    m_json.Field("ph", phase);
    m_json.Field("ts", ts);
}

void LaneWriter::Metadata(std::string_view what, std::string_view name, std::uint32_t sort) {
    Begin(what, "__metadata", "M", 0);
    Owner();
    m_json.Key("args");
    m_json.BeginObject();
    if (what == "thread_sort_index") {
        m_json.Field("sort_index", sort);
    } else {
        m_json.Field("name", name);
    }
    m_json.EndObject();
    m_json.EndObject();
}

// The args every event has: where its entry is and the time its line wrote.
void LaneWriter::Common(const CLogDetail& e) {
    std::snprintf(m_clock, sizeof m_clock, "%02d:%02d:%02d.%06d", e.Hour(), e.Minute(), e.Second(),
                  e.Microsecond());
    if (e.m_index < m_lines.size()) m_json.Field("line", m_lines[e.m_index]);
    m_json.Field("entry", e.m_index);
    m_json.Field("clock", std::string_view(m_clock));
}

// The run of parameter lines from `from` on, each as "name [value]".
void LaneWriter::Parameters(std::string_view key, EntryKind kind, std::uint32_t from) {
    const auto entries = m_spans.Entries();
    bool any = false;
    for (std::uint32_t p = from; p < entries.size() && entries[p]->m_kind == kind; ++p) {
        if (!any) {
            m_json.Key(key);
            m_json.BeginArray();
            any = true;
        }
        m_json.Value(CompactParameter(entries[p]->m_message.view(), m_parameter));
    }
    if (any) m_json.EndArray();
}

void LaneWriter::CallArgs(const CSpan& s) {
    const CLogDetail& e = m_spans.Entry(s.m_entry);
    const std::string_view message = e.m_message.view();
    if (e.m_kind == EntryKind::JasObjectCall) {
        m_json.Field("function", CBSFNAnalysis::ObjectCallName(message));
        m_json.Field("message", message);
        return;
    }
    m_json.Field("function", CBSFNAnalysis::CallName(message));
    m_json.Field("level", CBSFNAnalysis::Level(message));
    m_json.Field("user", CallUser(message));
    m_json.Field("application", CBSFNAnalysis::Application(message));
    m_json.Field("version", CBSFNAnalysis::Version(message));
    if (s.m_endEntry != CSpan::kNone) {
        m_json.Field("returnValue", m_spans.Entry(s.m_endEntry).m_returnValue);
    }
    if (s.HasInParameters()) Parameters("in", EntryKind::ParamIn, s.m_entry + 1);
    if (s.HasOutParameters()) {
        // The output parameters are the lines just before the return.
        std::uint32_t first = s.m_endEntry;
        while (first > s.m_entry + 1 && m_spans.Entry(first - 1).m_kind == EntryKind::ParamOut)
            --first;
        if (first < s.m_endEntry) Parameters("out", EntryKind::ParamOut, first);
    }
}

// The form and event of an event-rule block: "Form: F - E" or "E" from a
// kernel line, "F, Event Starts : E" from a JAS line.
void LaneWriter::BlockArgs(const CLogDetail& e) {
    std::string_view event = e.EventText();
    std::string_view form;
    if (event.starts_with("Form:")) {
        const std::size_t dash = event.find(" - ");
        form = event.substr(5, dash == std::string_view::npos ? dash : dash - 5);
        event = dash == std::string_view::npos ? "" : event.substr(dash + 3);
    } else if (event.empty()) {
        event = e.m_message.view();
        const std::size_t starts = event.find(", Event Starts");
        if (starts != std::string_view::npos) {
            form = event.substr(0, starts);
            const std::size_t colon = event.find(':', starts);
            event = colon == std::string_view::npos ? "" : event.substr(colon + 1);
        }
    }
    if (!TrimBlanks(form).empty()) m_json.Field("form", TrimBlanks(form));
    m_json.Field("event", TrimBlanks(event));
}

void LaneWriter::Span(const CSpan& s) {
    const CLogDetail& e = m_spans.Entry(s.m_entry);
    const std::string_view message = e.m_message.view();
    std::string sqlName;
    std::string_view name;
    switch (s.m_kind) {
        case SpanKind::Call:
            name = e.m_kind == EntryKind::JasObjectCall ? CBSFNAnalysis::ObjectCallName(message)
                                                        : CBSFNAnalysis::CallName(message);
            break;
        case SpanKind::Sql:
            sqlName.assign(SqlVerb(e));
            if (!e.SqlTable().empty()) sqlName.append(" ").append(e.SqlTable());
            name = sqlName;
            break;
        case SpanKind::Er:
            name = s.IsLevel() ? message : e.EventText();
            break;
        case SpanKind::Ube:
            name = UbeSectionText(message);
            break;
    }
    if (name.empty()) name = message;
    Begin(name, SpanCategory(s), "X", s.m_start);
    m_json.Field("dur", s.m_end - s.m_start);
    Owner();
    m_json.Key("args");
    m_json.BeginObject();
    Common(e);
    switch (s.m_kind) {
        case SpanKind::Call:
            CallArgs(s);
            break;
        case SpanKind::Sql:
            m_json.Field("statement", message);
            if (!e.SqlTable().empty()) m_json.Field("table", e.SqlTable());
            break;
        case SpanKind::Er:
            if (!s.IsLevel()) BlockArgs(e);
            break;
        case SpanKind::Ube:
            m_json.Field("message", message);
            break;
    }
    if (s.Unclosed()) m_json.Field("unclosed", true);
    if (s.Clamped()) {
        m_json.Field("clamped", true);
        const double logged = std::round(static_cast<double>(e.m_duration) * 1e6);
        m_json.Field("loggedDur", static_cast<std::uint64_t>(logged > 0 ? logged : 0));
    }
    m_json.EndObject();
    m_json.EndObject();
}

void LaneWriter::Mark(const CSpanMark& m) {
    const CLogDetail& e = m_spans.Entry(m.m_entry);
    std::string name;
    switch (e.m_kind) {
        case EntryKind::ErrorLine:
            name = "Error";
            break;
        case EntryKind::ErrorCode:
            name = "Error code";
            break;
        case EntryKind::JasWarning:
            name = "Warning";
            break;
        case EntryKind::JasSevere:
            name = "Severe";
            break;
        case EntryKind::BsfnReturn:
            name = "Return value " + std::to_string(e.m_returnValue);
            break;
        default:
            name = "Marker";
            break;
    }
    const std::string_view category = m.m_kind == MarkKind::Error     ? "error"
                                      : m.m_kind == MarkKind::Warning ? "warning"
                                                                      : "marker";
    Begin(name, category, "i", m.m_time);
    m_json.Field("s", std::string_view("t"));
    Owner();
    m_json.Key("args");
    m_json.BeginObject();
    Common(e);
    m_json.Field("message", e.m_message.view());
    m_json.EndObject();
    m_json.EndObject();
}

LaneText LaneWriter::Write() {
    m_spans = CSpanLane::Build(m_source, m_lane.entries, m_lane.start);
    LaneText text;
    // A thread with nothing to show is left out.
    if (m_spans.empty()) return text;
    // Pages of unused room are never touched, so a generous guess costs no memory.
    m_out.Reserve((m_spans.Spans().size() + m_spans.Marks().size()) * 512 + 4096);
    Metadata("thread_name", m_lane.threadName, 0);
    Metadata("thread_sort_index", {}, m_lane.threadSort);
    // Spans and marks in time order; a mark at a span's start follows it.
    const auto spans = m_spans.Spans();
    const auto marks = m_spans.Marks();
    std::size_t m = 0;
    for (const CSpan& s : spans) {
        for (; m < marks.size() && marks[m].m_entry < s.m_entry; ++m)
            Mark(marks[m]);
        Span(s);
        if (s.m_kind == SpanKind::Sql) Count(text.statements, s.m_start);
    }
    for (; m < marks.size(); ++m)
        Mark(marks[m]);
    for (const CSpanMark& mark : marks) {
        if (mark.m_kind == MarkKind::Error) Count(text.errors, mark.m_time);
    }
    text.events = m_out.TakeText();
    return text;
}

// The name of a thread: its thread-name column without the padding.
std::string ThreadNameOf(const CThread& thread) {
    for (const CLogDetail* e : thread.m_entries) {
        std::string_view name = e->m_threadName.view();
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        if (!name.empty()) return std::string(name);
    }
    return "Thread " + std::to_string(thread.m_tid);
}

struct Timeline {
    std::vector<Process> processes;
    std::vector<Lane> lanes;  // process by process
};

// Processes and their threads in order of first appearance.
Timeline KernelTimeline(const CLogModel& doc) {
    Timeline t;
    for (const auto& process : doc.m_processes) {
        const std::uint32_t pid = process->m_pid;
        // The image name is known for a log opened for one process.
        const bool named = !doc.m_processName.empty() &&
                           (doc.m_pidFilter == 0 ? pid != 0 : pid == doc.m_pidFilter);
        const auto p = static_cast<std::uint32_t>(t.processes.size());
        t.processes.push_back(
            {pid, p, named ? doc.m_processName : "Process " + std::to_string(pid)});
        std::uint32_t sort = 0;
        for (const auto& thread : process->m_threads) {
            t.lanes.push_back({pid, thread->m_tid, sort++, p, ThreadNameOf(*thread),
                               thread->m_entries, 0, process.get(), thread.get()});
        }
    }
    return t;
}

// One process "JAS" whose threads are the users, in order of first appearance.
Timeline JasTimeline(const CLogModel& doc) {
    Timeline t;
    t.processes.push_back({kJasPid, 0, "JAS"});
    for (const CJASUser* user : doc.m_usersByNumber) {
        const auto tid = static_cast<std::uint32_t>(t.lanes.size() + 1);
        t.lanes.push_back(
            {kJasPid, tid, tid - 1, 0, user->m_name, user->m_entries, 0, nullptr, user});
    }
    return t;
}

// Where each lane starts on the log's time axis.
void PlaceLanes(const CLogModel& doc, std::vector<Lane>& lanes) {
    std::vector<std::uint32_t> indexes;
    indexes.reserve(lanes.size());
    for (const Lane& lane : lanes) {
        indexes.push_back(
            lane.entries.empty() ? 0 : lane.entries[CSpanLane::ClockEntry(lane.entries)]->m_index);
    }
    const std::vector<std::uint64_t> starts = TimelineTimesAt(doc.m_entries, indexes);
    for (std::size_t i = 0; i < lanes.size(); ++i)
        lanes[i].start = starts[i];
}

// Whether a lane belongs to the node a trace holds.
bool InNode(const Lane& lane, const TraceNode& node) {
    if (node.process != nullptr) return lane.ownerProcess == node.process;
    if (node.thread != nullptr) return lane.owner == node.thread;
    if (node.user != nullptr) return lane.owner == node.user;
    return true;
}

// The counters of a process: the rate of each second with events and a zero
// after it, so a graph drops back between bursts.
void WriteCounter(JsonWriter& json, Output& out, const Process& process, std::uint32_t tid,
                  std::string_view name, std::string_view category, Rate& rate) {
    std::sort(rate.begin(), rate.end());
    for (std::size_t i = 0; i < rate.size();) {
        const std::uint64_t second = rate[i].first;
        std::uint32_t count = 0;
        for (; i < rate.size() && rate[i].first == second; ++i)
            count += rate[i].second;
        const bool gapAfter = i == rate.size() || rate[i].first != second + 1;
        for (int k = 0; k < (gapAfter ? 2 : 1); ++k) {
            out.Append(",\n    ");
            json.BeginObject();
            json.Field("name", name);
            json.Field("cat", category);
            json.Field("ph", std::string_view("C"));
            json.Field("ts", (second + static_cast<std::uint64_t>(k)) * kSecond);
            json.Field("pid", process.pid);
            json.Field("tid", tid);
            json.Key("args");
            json.BeginObject();
            json.Field("per second", k == 0 ? count : 0u);
            json.EndObject();
            json.EndObject();
        }
    }
}

}  // namespace

void WriteTrace(const CLogModel& doc, Output& out, std::vector<std::uint32_t> lines,
                TraceNode node) {
    const CallTreeSource source{doc.m_format, doc.m_hasUbe};
    // Each entry's line in the file, read again unless that was done beside the load.
    if (doc.m_format == 0 && !LinesFit(lines, doc))
        lines = KernelEntryLines(doc.m_logPath, doc.m_pidFilter, doc.m_entries.size());
    if (!LinesFit(lines, doc)) lines.clear();
    Timeline timeline = doc.m_format == 1 ? JasTimeline(doc) : KernelTimeline(doc);
    // Placed before the node is picked: a lane's times are those of the whole log.
    PlaceLanes(doc, timeline.lanes);
    std::erase_if(timeline.lanes, [&](const Lane& l) { return !InNode(l, node); });
    const std::vector<Lane>& lanes = timeline.lanes;

    JsonWriter json(out);
    out.Append("{\"traceEvents\": [");
    bool first = true;
    const auto next = [&] {
        out.Append(first ? "\n    " : ",\n    ");
        first = false;
    };
    // The process being written: its counters follow its last lane.
    std::size_t lane = 0;
    std::uint32_t shownTid = 0;
    bool shown = false;
    Rate statements;
    Rate errors;
    const auto metadata = [&](const Process& p, std::string_view what) {
        next();
        json.BeginObject();
        json.Field("name", what);
        json.Field("cat", std::string_view("__metadata"));
        json.Field("ph", std::string_view("M"));
        json.Field("ts", 0);
        json.Field("pid", p.pid);
        json.Key("args");
        json.BeginObject();
        if (what == "process_name") {
            json.Field("name", std::string_view(p.name));
        } else {
            json.Field("sort_index", p.sort);
        }
        json.EndObject();
        json.EndObject();
    };
    // Lanes are written on threads of their own and in their order; the text
    // of a busy thread is large, so few wait to be written at once.
    const unsigned threads = platform::UsableCores();
    MakeInOrder(
        lanes.size(), threads,
        [&](std::size_t i) { return LaneWriter(source, lanes[i], lines).Write(); },
        [&](LaneText&& text) {
            const Lane& l = lanes[lane++];
            const Process& process = timeline.processes[l.process];
            if (!text.events.empty()) {
                if (!shown) {
                    metadata(process, "process_name");
                    metadata(process, "process_sort_index");
                    shown = true;
                    shownTid = l.tid;
                }
                std::string_view events = text.events;
                if (first) {
                    events.remove_prefix(1);  // the comma before the first event
                    first = false;
                }
                out.Append(events);
                statements.insert(statements.end(), text.statements.begin(), text.statements.end());
                errors.insert(errors.end(), text.errors.begin(), text.errors.end());
            }
            const bool lastOfProcess = lane == lanes.size() || lanes[lane].process != l.process;
            if (!lastOfProcess) return;
            if (shown) {
                WriteCounter(json, out, process, shownTid, "SQL statements", "sql", statements);
                WriteCounter(json, out, process, shownTid, "Errors", "error", errors);
            }
            shown = false;
            statements.clear();
            errors.clear();
        },
        threads);
    out.Append("\n], \"displayTimeUnit\": \"ms\"}\n");
}

}  // namespace sondar
