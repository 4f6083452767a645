#include "TraceWriter.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "JsonWriter.h"
#include "OrderedWork.h"
#include "Output.h"
#include "model/CallTree.h"
#include "model/LogModel.h"
#include "platform/Cores.h"

namespace sondar::cli {
namespace {

constexpr std::uint64_t kDay = 86'400'000'000ULL;
constexpr std::uint32_t kJasPid = 1;

// Times of day made to keep increasing over the log: a day is added at each
// midnight crossing that ElapsedMicros finds between neighbours in file order.
class DayClock {
public:
    explicit DayClock(const CLogModel& doc) {
        const CLogDetail* previous = nullptr;
        for (const CLogDetail* e : doc.m_entries) {
            if (previous != nullptr && CrossesMidnight(previous->m_timeOfDay, e->m_timeOfDay)) {
                m_dayStarts.push_back(e->m_index);
            }
            previous = e;
        }
    }
    std::uint64_t Micros(const CLogDetail& e) const {
        const auto days = std::upper_bound(m_dayStarts.begin(), m_dayStarts.end(), e.m_index) -
                          m_dayStarts.begin();
        return e.m_timeOfDay + static_cast<std::uint64_t>(days) * kDay;
    }

private:
    // A step back that ElapsedMicros covers with a whole day.
    static bool CrossesMidnight(std::uint64_t earlier, std::uint64_t later) {
        return later < earlier && ElapsedMicros(earlier, later) == later + kDay - earlier;
    }
    std::vector<std::uint32_t> m_dayStarts;  // index of the first entry of each new day
};

// The stored verb code decides. For any other code the first word of the message is used, or the
// whole message when it has no space.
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

// The name of an instant event, or empty for an entry that is none.
std::string_view InstantName(const CLogDetail& e) {
    switch (e.m_kind) {
        case EntryKind::ErrorLine:
            return "Error";
        case EntryKind::ErrorCode:
            return "Error code";
        case EntryKind::JasWarning:
            return "Warning";
        case EntryKind::JasSevere:
            return "Severe";
        case EntryKind::BsfnReturn:
            // What puts a return on the error lists makes it an instant too.
            return e.m_returnValue >= 1 ? "Return value" : "";
        default:
            return "";
    }
}

// One thread's (or JAS user's) part of the timeline: its names and events.
struct Lane {
    std::uint32_t pid = 0;
    std::uint32_t tid = 0;
    std::string processName;  // empty when the lane's process was named already
    std::string threadName;
    const std::vector<CLogDetail*>* entries = nullptr;
};

// Writes the events of one lane; every event starts with ",\n    ".
class LaneWriter {
public:
    LaneWriter(const DayClock& clock, const CallTreeSource& source, const Lane& lane)
        : m_clock(clock), m_source(source), m_lane(lane) {}

    std::string Write();

private:
    void Metadata(std::string_view what, bool thread, std::string_view name);
    void Begin(std::string_view name, std::string_view phase, std::uint64_t ts);
    void Owner() {
        m_json.Field("pid", m_lane.pid);
        m_json.Field("tid", m_lane.tid);
    }
    // A complete event; false when the entry makes none.
    bool Complete(const CLogDetail& e, const CLogDetail* ending, std::uint64_t start,
                  std::uint64_t end);
    void Instant(const CLogDetail& e, std::string_view name, std::uint64_t ts);
    void Events(const std::vector<CLogDetail*>& entries);

    const DayClock& m_clock;
    const CallTreeSource& m_source;
    const Lane& m_lane;
    Output m_out;
    JsonWriter m_json{m_out};
};

std::string LaneWriter::Write() {
    if (!m_lane.processName.empty()) Metadata("process_name", false, m_lane.processName);
    Metadata("thread_name", true, m_lane.threadName);
    Events(*m_lane.entries);
    return m_out.TakeText();
}

void LaneWriter::Metadata(std::string_view what, bool thread, std::string_view name) {
    m_out.Append(",\n    ");
    m_json.BeginObject();
    m_json.Field("name", what);
    m_json.Field("ph", std::string_view("M"));
    m_json.Field("pid", m_lane.pid);
    if (thread) m_json.Field("tid", m_lane.tid);
    m_json.Key("args");
    m_json.BeginObject();
    m_json.Field("name", name);
    m_json.EndObject();
    m_json.EndObject();
}

void LaneWriter::Begin(std::string_view name, std::string_view phase, std::uint64_t ts) {
    m_out.Append(",\n    ");
    m_json.BeginObject();
    m_json.Field("name", name);
    m_json.Field("ph", phase);
    m_json.Field("ts", ts);
}

bool LaneWriter::Complete(const CLogDetail& e, const CLogDetail* ending, std::uint64_t start,
                          std::uint64_t end) {
    const std::string_view message = e.m_message.view();
    std::string sqlName;
    std::string_view name;
    switch (e.m_kind) {
        case EntryKind::BsfnCall:
            name = CBSFNAnalysis::CallName(message);
            break;
        case EntryKind::JasObjectCall:
            name = CBSFNAnalysis::ObjectCallName(message);
            break;
        case EntryKind::SqlStatement:
            sqlName.assign(SqlVerb(e));
            if (!e.SqlTable().empty()) sqlName.append(" ").append(e.SqlTable());
            name = sqlName;
            break;
        case EntryKind::ErEventBegin:
            name = e.EventText();
            break;
        default:
            return false;
    }
    if (name.empty()) name = message;
    Begin(name, "X", start);
    m_json.Field("dur", end - start);
    Owner();
    m_json.Key("args");
    m_json.BeginObject();
    if (e.m_kind == EntryKind::BsfnCall) {
        m_json.Field("level", CBSFNAnalysis::Level(message));
        m_json.Field("application", CBSFNAnalysis::Application(message));
        m_json.Field("version", CBSFNAnalysis::Version(message));
        if (ending != nullptr && ending->m_kind == EntryKind::BsfnReturn) {
            m_json.Field("returnValue", ending->m_returnValue);
        }
    } else if (e.m_kind == EntryKind::SqlStatement) {
        m_json.Field("statement", message);
    } else if (e.m_kind == EntryKind::JasObjectCall) {
        m_json.Field("message", message);
    }
    if (ending == nullptr) m_json.Field("unclosed", true);
    m_json.EndObject();
    m_json.EndObject();
    return true;
}

void LaneWriter::Instant(const CLogDetail& e, std::string_view name, std::uint64_t ts) {
    std::string withValue;
    if (e.m_kind == EntryKind::BsfnReturn) {
        withValue.assign(name).append(" ").append(std::to_string(e.m_returnValue));
        name = withValue;
    }
    Begin(name, "i", ts);
    m_json.Field("s", std::string_view("t"));
    Owner();
    m_json.Key("args");
    m_json.BeginObject();
    m_json.Field("message", e.m_message.view());
    m_json.EndObject();
    m_json.EndObject();
}

void LaneWriter::Events(const std::vector<CLogDetail*>& entries) {
    if (entries.empty()) return;
    // The times of one lane never go back, so its events can nest.
    std::vector<std::uint64_t> times(entries.size());
    std::uint64_t latest = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        latest = std::max(latest, m_clock.Micros(*entries[i]));
        times[i] = latest;
    }
    const std::uint64_t laneEnd = latest;

    const CCallTree tree = CCallTree::Build(m_source, entries);
    // Depth first, parents before children; a child never ends after its parent.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> stack;  // node, end of its parent event
    for (std::uint32_t r = tree.RootCount(); r-- > 0;)
        stack.emplace_back(r, laneEnd);
    while (!stack.empty()) {
        const auto [i, limit] = stack.back();
        stack.pop_back();
        const CCallNode& node = tree.Node(i);
        std::uint64_t childLimit = limit;
        if (node.m_kind == CallNodeKind::Entry) {
            const CLogDetail& e = *tree.Entry(i);
            const std::uint64_t start = std::min(times[node.m_entry], limit);
            const std::uint64_t end = std::clamp(
                node.m_end == CCallNode::kNone ? laneEnd : times[node.m_end], start, limit);
            if (Complete(e, tree.EndEntry(i), start, end)) {
                childLimit = end;
            } else if (const std::string_view name = InstantName(e); !name.empty()) {
                Instant(e, name, start);
            }
        }
        for (std::uint32_t c = node.m_childCount; c-- > 0;)
            stack.emplace_back(node.m_firstChild + c, childLimit);
    }
}

// The name of a thread: its thread-name column without the padding.
std::string ThreadNameOf(const CThread& thread) {
    // The first entry with a name that is not blank decides; later entries are not looked at. If
    // none has one, the thread number makes the name.
    for (const CLogDetail* e : thread.m_entries) {
        std::string_view name = e->m_threadName.view();
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        if (!name.empty()) return std::string(name);
    }
    return "Thread " + std::to_string(thread.m_tid);
}

std::vector<Lane> KernelLanes(const CLogModel& doc) {
    std::vector<Lane> lanes;
    for (const auto& process : doc.m_processes) {
        const std::uint32_t pid = process->m_pid;
        // The image name is known for a log opened for one process.
        const bool named = !doc.m_processName.empty() &&
                           (doc.m_pidFilter == 0 ? pid != 0 : pid == doc.m_pidFilter);
        std::string processName = named ? doc.m_processName : "Process " + std::to_string(pid);
        for (const auto& thread : process->m_threads) {
            lanes.push_back({pid, thread->m_tid, std::move(processName), ThreadNameOf(*thread),
                             &thread->m_entries});
            processName.clear();
        }
    }
    return lanes;
}

// One process "JAS" whose threads are the users, numbered in name order.
std::vector<Lane> JasLanes(const CLogModel& doc) {
    std::vector<Lane> lanes;
    for (const auto& [name, user] : doc.m_jasUsers) {
        const auto tid = static_cast<std::uint32_t>(lanes.size() + 1);
        lanes.push_back({kJasPid, tid, lanes.empty() ? "JAS" : "", name, &user->m_entries});
    }
    return lanes;
}

}  // namespace

void WriteTrace(const CLogModel& doc, Output& out) {
    const DayClock clock(doc);
    const CallTreeSource source{doc.m_format, doc.m_hasUbe};
    const std::vector<Lane> lanes = doc.m_format == 1 ? JasLanes(doc) : KernelLanes(doc);
    out.Append("{\"traceEvents\": [");
    bool first = true;
    // Lanes are written on threads of their own and in their order.
    MakeInOrder(
        lanes.size(), platform::UsableCores(),
        [&](std::size_t i) { return LaneWriter(clock, source, lanes[i]).Write(); },
        [&](std::string&& text) {
            std::string_view events = text;
            if (first && !events.empty()) {
                events.remove_prefix(1);  // the comma before the first event
                first = false;
            }
            out.Append(events);
        });
    out.Append("\n], \"displayTimeUnit\": \"ms\"}\n");
}

}  // namespace sondar::cli
