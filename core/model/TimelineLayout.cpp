#include "model/TimelineLayout.h"

#include <algorithm>
#include <cmath>

#include "model/CallTree.h"
#include "model/LogModel.h"

namespace sondar {

static_assert(sizeof(CSpan) + sizeof(std::uint32_t) <= 40,
              "a span and its place in the depth index stay well under 64 bytes");

CTimelineLane::CTimelineLane(std::string name, CSpanLane spans)
    : m_name(std::move(name)), m_spans(std::move(spans)) {
    const auto all = m_spans.Spans();
    // Counted by depth, then placed: parents come before children and siblings
    // in entry order, so each depth's row is already in start order.
    std::uint32_t depths = 0;
    for (const CSpan& s : all)
        depths = std::max(depths, s.m_depth + 1);
    m_depthStart.assign(depths + 1, 0);
    for (const CSpan& s : all)
        ++m_depthStart[s.m_depth + 1];
    for (std::uint32_t d = 0; d < depths; ++d)
        m_depthStart[d + 1] += m_depthStart[d];
    std::vector<std::uint32_t> fill(m_depthStart.begin(), m_depthStart.end() - 1);
    m_byDepth.resize(all.size());
    for (std::uint32_t p = 0; p < all.size(); ++p)
        m_byDepth[fill[all[p].m_depth]++] = p;
    // A clock held back by lines written out of order never makes a row run
    // backwards, but a sort keeps the search sound whatever the log holds.
    for (std::uint32_t d = 0; d < depths; ++d) {
        auto row = m_byDepth.begin();
        std::stable_sort(
            row + m_depthStart[d], row + m_depthStart[d + 1],
            [&all](std::uint32_t a, std::uint32_t b) { return all[a].m_start < all[b].m_start; });
    }
}

std::size_t CTimelineLane::FirstVisible(std::span<const std::uint32_t> row, double from) const {
    const auto spans = m_spans.Spans();
    std::size_t i = FirstFrom(row, 0, from);
    // Spans of one depth do not overlap, so few before it can reach into the range.
    while (i > 0 && static_cast<double>(spans[row[i - 1]].m_end) >= from)
        --i;
    return i;
}

std::size_t CTimelineLane::FirstFrom(std::span<const std::uint32_t> row, std::size_t begin,
                                     double time) const {
    const auto spans = m_spans.Spans();
    const auto before = [&spans, time](std::size_t i) {
        return static_cast<double>(spans[i].m_start) < time;
    };
    // Galloping from `begin`: the answer is most often a few spans on, so
    // the steps grow until they pass it and a binary search ends there.
    std::size_t low = begin;
    std::size_t step = 1;
    while (low + step <= row.size() && before(row[low + step - 1])) {
        low += step;
        step *= 2;
    }
    std::size_t high = std::min(low + step, row.size() + 1) - 1;
    // The answer lies in [low, high]: every position before low starts too early.
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (before(row[mid]))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

std::vector<TimelineBlock> CTimelineLane::Blocks(std::uint32_t depth,
                                                 const TimelineRange& range) const {
    std::vector<TimelineBlock> blocks;
    VisitBlocks(depth, range, [&blocks](const TimelineBlock& b) { blocks.push_back(b); });
    return blocks;
}

std::optional<TimelineBlock> CTimelineLane::BlockAt(std::uint32_t depth, const TimelineRange& range,
                                                    double x) const {
    std::optional<TimelineBlock> hit;
    VisitBlocks(depth, range, [&hit, x](const TimelineBlock& b) {
        if (!hit && b.x0 <= x && x < b.x1) hit = b;
    });
    return hit;
}

std::uint32_t CTimelineLane::SpanOfEntry(std::uint32_t entry) const {
    const auto spans = m_spans.Spans();
    // Spans are in the order of their entries: the last one opened at or
    // before the entry and the spans holding it are the only ones open there.
    auto it = std::upper_bound(spans.begin(), spans.end(), entry,
                               [](std::uint32_t e, const CSpan& s) { return e < s.m_entry; });
    if (it == spans.begin()) return CSpan::kNone;
    std::vector<std::uint32_t> chain{static_cast<std::uint32_t>(it - spans.begin() - 1)};
    for (std::uint32_t p = chain.back(); p > 0 && spans[chain.back()].m_depth > 0;) {
        --p;
        if (spans[p].m_depth < spans[chain.back()].m_depth) chain.push_back(p);
    }
    // Outermost first: a span ended before the entry ends all it holds.
    std::uint32_t found = CSpan::kNone;
    for (auto p = chain.rbegin(); p != chain.rend(); ++p) {
        const CSpan& s = spans[*p];
        if (s.m_entry == entry) return *p;
        if (s.m_endEntry != CSpan::kNone) {
            if (entry > s.m_endEntry) break;
        } else if (s.m_kind == SpanKind::Sql || (s.m_kind == SpanKind::Call && !s.Unclosed())) {
            break;  // a statement or a JAS call without an end line is its own entry only
        }
        found = *p;
    }
    return found;
}

std::uint32_t CTimelineLane::Descendants(std::uint32_t position) const {
    const auto spans = m_spans.Spans();
    std::uint32_t next = position + 1;
    while (next < spans.size() && spans[next].m_depth > spans[position].m_depth)
        ++next;
    return next - position - 1;
}

std::uint32_t CTimelineLane::MarkNear(double time, double reach) const {
    const auto marks = m_spans.Marks();
    // Marks are in entry order, so in time order.
    auto it = std::lower_bound(marks.begin(), marks.end(), time - reach,
                               [](const CSpanMark& m, double t) { return double(m.m_time) < t; });
    std::uint32_t nearest = CSpan::kNone;
    double best = reach;
    for (; it != marks.end() && double(it->m_time) <= time + reach; ++it) {
        const double distance = std::abs(double(it->m_time) - time);
        if (distance <= best) {
            best = distance;
            nearest = static_cast<std::uint32_t>(it - marks.begin());
        }
        if (double(it->m_time) > time) break;  // the later ones are farther
    }
    return nearest;
}

std::uint32_t CTimelineLane::NextSibling(std::uint32_t position) const {
    const auto spans = m_spans.Spans();
    const std::uint32_t next = position + 1 + Descendants(position);
    return next < spans.size() && spans[next].m_depth == spans[position].m_depth ? next
                                                                                 : CSpan::kNone;
}

std::uint32_t CTimelineLane::PreviousSibling(std::uint32_t position) const {
    const auto spans = m_spans.Spans();
    const std::uint32_t depth = spans[position].m_depth;
    for (std::uint32_t p = position; p-- > 0;) {
        if (spans[p].m_depth < depth) break;
        if (spans[p].m_depth == depth) return p;
    }
    return CSpan::kNone;
}

std::uint32_t CTimelineLane::Parent(std::uint32_t position) const {
    const auto spans = m_spans.Spans();
    for (std::uint32_t p = position; p-- > 0;)
        if (spans[p].m_depth < spans[position].m_depth) return p;
    return CSpan::kNone;
}

std::uint32_t CTimelineLane::FirstChild(std::uint32_t position) const {
    const auto spans = m_spans.Spans();
    return position + 1 < spans.size() && spans[position + 1].m_depth == spans[position].m_depth + 1
               ? position + 1
               : CSpan::kNone;
}

std::size_t CTimelineLane::MemoryBytes() const {
    return sizeof(*this) + m_name.capacity() + m_spans.Spans().size() * sizeof(CSpan) +
           m_spans.Marks().size() * sizeof(CSpanMark) + m_spans.Gaps().size() * sizeof(CSpanGap) +
           m_byDepth.capacity() * sizeof(std::uint32_t) +
           m_depthStart.capacity() * sizeof(std::uint32_t);
}

CTimelineLayout CTimelineLayout::Build(const CLogModel& model, std::vector<List> lists) {
    std::erase_if(lists, [](const List& l) { return l.entries.empty(); });
    std::vector<std::uint32_t> clockAt;
    clockAt.reserve(lists.size());
    for (const List& list : lists)
        clockAt.push_back(list.entries[CSpanLane::ClockEntry(list.entries)]->m_index);
    const std::vector<std::uint64_t> starts = TimelineTimesAt(model.m_entries, clockAt);
    CTimelineLayout layout;
    const CallTreeSource source{model.m_format, model.m_hasUbe};
    bool first = true;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        CSpanLane spans = CSpanLane::Build(source, lists[i].entries, starts[i]);
        if (spans.empty()) continue;
        layout.m_start = first ? spans.Start() : std::min(layout.m_start, spans.Start());
        layout.m_end = first ? spans.End() : std::max(layout.m_end, spans.End());
        first = false;
        layout.m_lanes.emplace_back(std::move(lists[i].name), std::move(spans));
    }
    return layout;
}

CTimelineLayout CTimelineLayout::ForProcess(const CLogModel& model, const CProcess& process) {
    std::vector<List> lists;
    for (const auto& thread : process.m_threads)
        lists.push_back({"Thread " + std::to_string(thread->m_tid), thread->m_entries});
    return Build(model, std::move(lists));
}

CTimelineLayout CTimelineLayout::ForThread(const CLogModel& model, const CThread& thread) {
    return Build(model, {{"Thread " + std::to_string(thread.m_tid), thread.m_entries}});
}

CTimelineLayout CTimelineLayout::ForUser(const CLogModel& model, const CJASUser& user) {
    return Build(model, {{user.m_name, user.m_entries}});
}

std::size_t CTimelineLayout::SpanCount() const {
    std::size_t n = 0;
    for (const CTimelineLane& lane : m_lanes)
        n += lane.Spans().Spans().size();
    return n;
}

std::size_t CTimelineLayout::MemoryBytes() const {
    std::size_t bytes = sizeof(*this) + m_lanes.capacity() * sizeof(CTimelineLane);
    for (const CTimelineLane& lane : m_lanes)
        bytes += lane.MemoryBytes() - sizeof(CTimelineLane);
    return bytes;
}

}  // namespace sondar
