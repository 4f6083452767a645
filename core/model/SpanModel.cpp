#include "model/SpanModel.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "analysis/BSFNAnalysis.h"
#include "base/LogDetail.h"
#include "model/CallTree.h"
#include "model/EntryList.h"
#include "text/Search.h"

namespace sondar {

static_assert(sizeof(CSpan) <= 32, "the timeline holds one per span");

namespace {

constexpr std::uint32_t kNone = CSpan::kNone;
constexpr std::uint64_t kDay = 86'400'000'000ULL;
// The largest step back that the elapsed-time rule does not take for a new day.
constexpr std::uint64_t kBackStep = 46'799'999'999ULL;

// Follows the time of day of a list of entries on the log's time axis.
class Clock {
public:
    explicit Clock(std::uint64_t now) : m_now(now) {}

    // Moves on to an entry and gives its time. A step forward moves the clock
    // as far; a step back of more than the back step is a midnight crossing;
    // a smaller step back (lines written out of order) holds the clock.
    std::uint64_t Step(const CLogDetail& e) {
        if (!HasOwnTime(e)) return m_now;
        const std::uint64_t t = e.m_timeOfDay;
        if (!m_started) {
            m_started = true;  // the axis stands at the first timed entry already
        } else if (t >= m_timeOfDay) {
            m_now += t - m_timeOfDay;
        } else if (m_timeOfDay - t > kBackStep) {
            m_now += kDay - (m_timeOfDay - t);
        }
        m_timeOfDay = t;
        return m_now;
    }

private:
    std::uint64_t m_now;
    std::uint64_t m_timeOfDay = 0;
    bool m_started = false;
};

bool OpensSpan(const CLogDetail& e) {
    switch (e.m_kind) {
        case EntryKind::BsfnCall:
        case EntryKind::SqlStatement:
        case EntryKind::ErEventBegin:
        case EntryKind::OnMessage:
        case EntryKind::JasObjectCall:
            return true;
        default:
            return e.m_isUbe && e.m_ubeLevel == 2;
    }
}

}  // namespace

std::string_view UbeSectionText(std::string_view line) {
    const std::size_t mark = line.find("--UBE--");
    if (mark == std::string_view::npos) return line;
    const std::size_t close = line.find("]--", mark);
    return close == std::string_view::npos ? line : TrimBlanks(line.substr(close + 3));
}

bool HasOwnTime(const CLogDetail& entry) {
    return entry.m_timeOfDay != 0 && entry.m_timeOfDay < kDay;
}

std::vector<std::uint64_t> TimelineTimesAt(const EntryList& entries,
                                           std::span<const std::uint32_t> indexes) {
    std::vector<std::uint32_t> order(indexes.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return indexes[a] < indexes[b]; });
    std::vector<std::uint64_t> times(indexes.size(), 0);
    std::uint64_t days = 0;
    std::uint64_t timeOfDay = 0;
    bool timed = false;
    std::size_t next = 0;
    std::uint32_t index = 0;
    for (auto it = entries.begin(); it != entries.end() && next < order.size(); ++it, ++index) {
        const CLogDetail& e = **it;
        if (HasOwnTime(e)) {
            if (timed && timeOfDay > e.m_timeOfDay && timeOfDay - e.m_timeOfDay > kBackStep) ++days;
            timeOfDay = e.m_timeOfDay;
            timed = true;
        }
        for (; next < order.size() && indexes[order[next]] == index; ++next)
            times[order[next]] = days * kDay + timeOfDay;
    }
    return times;
}

std::uint32_t CSpanLane::ClockEntry(EntrySpan entries) {
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        if (HasOwnTime(*entries[i])) return i;
    }
    return 0;
}

// One walk over the entries with a stack of the spans still open.
class CSpanLane::Builder {
public:
    Builder(CSpanLane& lane, const CallTreeSource& source)
        : m_lane(lane), m_jas(source.format == 1) {}

    void Run(std::uint64_t start);

private:
    struct Open {
        std::uint32_t span;
        std::string_view name;  // a call's function
        std::int32_t level;     // a call's level
    };

    std::uint32_t Push(SpanKind kind, std::uint32_t entry, std::uint8_t flags = 0) {
        CSpan s;
        s.m_start = m_times[entry];
        s.m_entry = entry;
        s.m_depth = static_cast<std::uint32_t>(m_open.size());
        s.m_kind = kind;
        s.m_flags = flags;
        m_lane.m_spans.push_back(s);
        return static_cast<std::uint32_t>(m_lane.m_spans.size() - 1);
    }
    // A span that ends at once: its end is known when it starts.
    void Leaf(SpanKind kind, std::uint32_t entry, std::uint32_t endEntry, std::uint8_t flags) {
        const std::uint32_t s = Push(kind, entry, flags);
        CSpan& span = m_lane.m_spans[s];
        span.m_endEntry = endEntry;
        span.m_end = endEntry == kNone ? span.m_start : m_times[endEntry];
    }
    // Ends the open spans from the top down to `keep` (left open) at the entry.
    void CloseAbove(std::size_t keep, std::uint64_t end) {
        while (m_open.size() > keep) {
            CSpan& s = m_lane.m_spans[m_open.back().span];
            s.m_end = end;
            // An "On" level and a UBE section end where their block does.
            if (!s.IsLevel() && s.m_kind != SpanKind::Ube) s.m_flags |= CSpan::kUnclosed;
            m_open.pop_back();
        }
    }
    // Ends the open span at `at` with its own end line, and the spans it holds;
    // those that `ownEnd` accepts end with the same line as their own.
    template <class OwnEnd>
    void CloseAt(std::size_t at, std::uint32_t entry, OwnEnd ownEnd) {
        while (m_open.size() > at) {
            CSpan& s = m_lane.m_spans[m_open.back().span];
            s.m_end = m_times[entry];
            if (m_open.size() == at + 1 || ownEnd(m_open.back())) {
                s.m_endEntry = entry;
                if (m_previous == EntryKind::ParamOut && entry > s.m_entry + 1) {
                    s.m_flags |= CSpan::kOutParameters;
                }
            } else if (!s.IsLevel() && s.m_kind != SpanKind::Ube) {
                s.m_flags |= CSpan::kUnclosed;
            }
            m_open.pop_back();
        }
    }
    void CloseAt(std::size_t at, std::uint32_t entry) {
        CloseAt(at, entry, [](const Open&) { return false; });
    }
    // The innermost open span that `match` accepts, or npos.
    template <class Match>
    std::size_t Innermost(Match match) const {
        for (std::size_t at = m_open.size(); at-- > 0;) {
            if (match(m_open[at], m_lane.m_spans[m_open[at].span])) return at;
        }
        return static_cast<std::size_t>(-1);
    }
    // The outermost open span that `match` accepts, or npos.
    template <class Match>
    std::size_t Outermost(Match match) const {
        for (std::size_t at = 0; at < m_open.size(); ++at) {
            if (match(m_open[at], m_lane.m_spans[m_open[at].span])) return at;
        }
        return static_cast<std::size_t>(-1);
    }
    void Mark(MarkKind kind, std::uint32_t entry) {
        m_lane.m_marks.push_back({m_times[entry], entry, kind});
    }
    void Statement(std::uint32_t i);
    void Return(std::uint32_t i);
    void Entry(std::uint32_t i);
    void FindStatementEnds();
    void NestLeaves();

    CSpanLane& m_lane;
    bool m_jas;
    std::vector<std::uint64_t> m_times;
    std::vector<Open> m_open;
    EntryKind m_previous = EntryKind::Plain;  // the kind of the entry before the current one
    // Per kernel statement in list order: the end line the model measures it
    // to, and the next entry that opens a span.
    struct StatementEnd {
        std::uint32_t end;
        std::uint32_t nextOpen;
    };
    std::vector<StatementEnd> m_statementEnds;
    std::size_t m_nextStatement = 0;
};

// A thread's statement is measured to the last SQL end before its next
// statement; found walking back, so each statement costs one step.
void CSpanLane::Builder::FindStatementEnds() {
    const EntrySpan entries = m_lane.m_entries;
    std::uint32_t lastEnd = kNone;
    std::uint32_t nextOpen = kNone;
    for (std::uint32_t i = static_cast<std::uint32_t>(entries.size()); i-- > 0;) {
        const CLogDetail& e = *entries[i];
        if (e.m_kind == EntryKind::SqlEnd && lastEnd == kNone) lastEnd = i;
        if (e.m_kind == EntryKind::SqlStatement) {
            m_statementEnds.push_back({lastEnd, nextOpen});
            lastEnd = kNone;
        }
        if (OpensSpan(e)) nextOpen = i;
    }
    std::reverse(m_statementEnds.begin(), m_statementEnds.end());
}

void CSpanLane::Builder::Statement(std::uint32_t i) {
    const std::uint32_t last = static_cast<std::uint32_t>(m_times.size() - 1);
    // A JAS statement lasts until the user's next entry, as the model measures it.
    if (m_jas) {
        Leaf(SpanKind::Sql, i, i < last ? i + 1 : kNone, i < last ? 0 : CSpan::kUnclosed);
        return;
    }
    const StatementEnd ends = m_statementEnds[m_nextStatement++];
    if (ends.end == kNone) {
        // Without an end line it holds the time until the thread's next entry.
        const std::uint32_t s = Push(SpanKind::Sql, i, CSpan::kUnclosed);
        m_lane.m_spans[s].m_end = m_times[std::min(i + 1, last)];
        return;
    }
    Leaf(SpanKind::Sql, i, ends.end, 0);
    CSpan& span = m_lane.m_spans.back();
    // A statement is a leaf: what opens next on its thread ends it.
    if (ends.nextOpen != kNone && m_times[ends.nextOpen] < span.m_end) {
        span.m_end = m_times[ends.nextOpen];
        span.m_flags |= CSpan::kClamped;
    }
}

void CSpanLane::Builder::Return(std::uint32_t i) {
    const CLogDetail& e = *m_lane.m_entries[i];
    if (e.m_returnValue >= 1) Mark(e.m_returnValue == 1 ? MarkKind::Warning : MarkKind::Error, i);
    // As the call statistics match returns, a return ends every open call of
    // its function at its level, and the calls these hold; a return that
    // matches none ends nothing.
    const std::string_view name = CBSFNAnalysis::ReturnName(e.m_message.view());
    const std::int32_t level = CBSFNAnalysis::Level(e.m_message.view());
    const auto matches = [&](const Open& o) {
        return m_lane.m_spans[o.span].m_kind == SpanKind::Call && o.level == level &&
               o.name == name;
    };
    const std::size_t at = Outermost([&](const Open& o, const CSpan&) { return matches(o); });
    if (at != static_cast<std::size_t>(-1)) CloseAt(at, i, matches);
}

void CSpanLane::Builder::Entry(std::uint32_t i) {
    const CLogDetail& e = *m_lane.m_entries[i];
    const std::string_view message = e.m_message.view();
    switch (e.m_kind) {
        case EntryKind::BsfnCall: {
            const std::uint32_t s = Push(SpanKind::Call, i);
            m_open.push_back({s, CBSFNAnalysis::CallName(message), CBSFNAnalysis::Level(message)});
            return;
        }
        case EntryKind::BsfnReturn:
            Return(i);
            return;
        case EntryKind::ParamIn:
            if (m_previous == EntryKind::BsfnCall && m_lane.m_spans.back().m_entry + 1 == i) {
                m_lane.m_spans.back().m_flags |= CSpan::kInParameters;
            }
            break;
        case EntryKind::SqlStatement:
            Statement(i);
            return;
        case EntryKind::JasObjectCall: {
            const bool last = i + 1 == m_times.size();
            Leaf(SpanKind::Call, i, last ? kNone : i + 1, last ? CSpan::kUnclosed : 0);
            return;
        }
        case EntryKind::ErEventBegin:
            m_open.push_back({Push(SpanKind::Er, i), {}, 0});
            return;
        case EntryKind::ErEventEnd: {
            const std::size_t at = Innermost([](const Open&, const CSpan& s) {
                return s.m_kind == SpanKind::Er && !s.IsLevel();
            });
            if (at != static_cast<std::size_t>(-1)) CloseAt(at, i);
            return;
        }
        case EntryKind::OnMessage:
            // The next "On" line of a block ends the level before it.
            if (!m_open.empty() && m_lane.m_spans[m_open.back().span].IsLevel()) {
                CloseAbove(m_open.size() - 1, m_times[i]);
            }
            m_open.push_back({Push(SpanKind::Er, i, CSpan::kLevel), {}, 0});
            return;
        case EntryKind::ErrorLine:
        case EntryKind::ErrorCode:
        case EntryKind::JasSevere:
            Mark(MarkKind::Error, i);
            return;
        case EntryKind::JasWarning:
            Mark(MarkKind::Warning, i);
            return;
        case EntryKind::MarkerMessage:
            Mark(MarkKind::Marker, i);
            return;
        default:
            break;
    }
    if (e.m_isUbe && e.m_ubeLevel == 2) {
        // A section runs until the next one.
        const std::size_t at =
            Innermost([](const Open&, const CSpan& s) { return s.m_kind == SpanKind::Ube; });
        if (at != static_cast<std::size_t>(-1)) CloseAbove(at, m_times[i]);
        m_open.push_back({Push(SpanKind::Ube, i), {}, 0});
    }
}

// A leaf whose end line comes after its parent's end ends with its parent.
void CSpanLane::Builder::NestLeaves() {
    std::vector<std::uint64_t> ends;  // the end of the latest span at each depth
    for (CSpan& s : m_lane.m_spans) {
        if (s.m_depth > 0 && s.m_end > ends[s.m_depth - 1]) {
            s.m_end = ends[s.m_depth - 1];
            s.m_flags |= CSpan::kClamped;
        }
        ends.resize(s.m_depth + 1);
        ends[s.m_depth] = s.m_end;
    }
}

void CSpanLane::Builder::Run(std::uint64_t start) {
    const EntrySpan entries = m_lane.m_entries;
    if (entries.empty()) return;
    Clock clock(start);
    m_times.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        m_times[i] = clock.Step(*entries[i]);
    m_lane.m_start = m_times.front();
    m_lane.m_end = m_times.back();
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i]->m_gap > 0.0f) m_lane.m_gaps.push_back({m_times[i - 1], m_times[i]});
    }

    if (!m_jas) FindStatementEnds();
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        Entry(i);
        m_previous = entries[i]->m_kind;
    }
    // A call or block that never ends runs to the thread's last entry.
    CloseAbove(0, m_lane.m_end);
    NestLeaves();
}

CSpanLane CSpanLane::Build(const CallTreeSource& source, EntrySpan entries, std::uint64_t start) {
    CSpanLane lane;
    lane.m_entries = entries;
    Builder(lane, source).Run(start);
    return lane;
}

}  // namespace sondar
