#pragma once
// The timeline of a process, a thread or a JAS user laid out for drawing: one
// lane per thread (or user) with its spans by depth, each depth in start
// order, so a view finds what falls in a time range by a binary search and
// visits no span it does not draw. Spans narrower than a pixel merge per lane
// and depth into one block with a count, so a repaint costs pixels, not spans.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/SpanModel.h"

namespace sondar {

class CLogModel;
class CProcess;
class CThread;
class CJASUser;

// What a view shows: a time range on the log's axis (fractional microseconds,
// so a deep zoom stays smooth) over a width in pixels.
struct TimelineRange {
    double from = 0;
    double to = 1;
    double width = 1;

    double X(double time) const { return (time - from) * width / (to - from); }
    double Time(double x) const { return from + x * (to - from) / width; }
};

// One block to draw: a span, or spans under a pixel merged with their count.
struct TimelineBlock {
    double x0 = 0;  // pixels from the view's left edge
    double x1 = 0;
    std::uint32_t span = 0;   // position in the lane's spans of the first span it holds
    std::uint32_t count = 1;  // 1: the span itself; more: merged spans
    bool operator==(const TimelineBlock&) const = default;
};

class CTimelineLane {
public:
    CTimelineLane(std::string name, CSpanLane spans);

    const std::string& Name() const { return m_name; }
    const CSpanLane& Spans() const { return m_spans; }
    const CSpan& Span(std::uint32_t position) const { return m_spans.Spans()[position]; }
    // Rows of spans below the lane's name: the deepest span's depth plus one.
    std::uint32_t Depths() const { return static_cast<std::uint32_t>(m_depthStart.size() - 1); }

    // The blocks of one depth that show in the range, left to right. A span at
    // least a pixel wide is a block of its own with its exact ends; narrower
    // ones merge with the narrow ones that start in the same or the next
    // pixel into a block of whole pixels, from the pixel the first starts in
    // to the one the last ends in.
    template <class Visit>
    void VisitBlocks(std::uint32_t depth, const TimelineRange& range, Visit visit) const;
    std::vector<TimelineBlock> Blocks(std::uint32_t depth, const TimelineRange& range) const;
    // The block under pixel `x` at a depth; a block holds its left edge, not its right.
    std::optional<TimelineBlock> BlockAt(std::uint32_t depth, const TimelineRange& range,
                                         double x) const;
    // The span whose entry is at this position of the lane's entries, or the
    // innermost span holding that entry; kNone when none does.
    std::uint32_t SpanOfEntry(std::uint32_t entry) const;
    // The spans held by a span (all depths below it).
    std::uint32_t Descendants(std::uint32_t position) const;
    // The mark nearest to a time within `reach` on either side, kNone when none is.
    std::uint32_t MarkNear(double time, double reach) const;
    // Walking the spans: the sibling after or before a span (the next or the
    // previous span of its parent at its depth), its parent, its first child;
    // kNone when there is none.
    std::uint32_t NextSibling(std::uint32_t position) const;
    std::uint32_t PreviousSibling(std::uint32_t position) const;
    std::uint32_t Parent(std::uint32_t position) const;
    std::uint32_t FirstChild(std::uint32_t position) const;

    std::size_t MemoryBytes() const;

private:
    // The span positions of a depth, in start order.
    std::span<const std::uint32_t> Row(std::uint32_t depth) const {
        return std::span(m_byDepth).subspan(m_depthStart[depth],
                                            m_depthStart[depth + 1] - m_depthStart[depth]);
    }
    // The first position of a row whose span may show at `from`.
    std::size_t FirstVisible(std::span<const std::uint32_t> row, double from) const;
    // The first position of a row from `begin` whose span starts at or after `time`.
    std::size_t FirstFrom(std::span<const std::uint32_t> row, std::size_t begin, double time) const;

    std::string m_name;
    CSpanLane m_spans;
    std::vector<std::uint32_t> m_byDepth;
    std::vector<std::uint32_t> m_depthStart;  // per depth where its row starts, and the end
};

class CTimelineLayout {
public:
    CTimelineLayout() = default;
    static CTimelineLayout ForProcess(const CLogModel& model, const CProcess& process);
    static CTimelineLayout ForThread(const CLogModel& model, const CThread& thread);
    static CTimelineLayout ForUser(const CLogModel& model, const CJASUser& user);

    // Lanes with nothing to show are left out.
    const std::vector<CTimelineLane>& Lanes() const { return m_lanes; }
    bool empty() const { return m_lanes.empty(); }
    // The earliest start and the latest end of every lane.
    std::uint64_t Start() const { return m_start; }
    std::uint64_t End() const { return m_end; }
    std::size_t SpanCount() const;
    std::size_t MemoryBytes() const;

private:
    struct List {
        std::string name;
        CSpanLane::EntrySpan entries;
    };
    static CTimelineLayout Build(const CLogModel& model, std::vector<List> lists);

    std::vector<CTimelineLane> m_lanes;
    std::uint64_t m_start = 0;
    std::uint64_t m_end = 0;
};

template <class Visit>
void CTimelineLane::VisitBlocks(std::uint32_t depth, const TimelineRange& range,
                                Visit visit) const {
    if (depth >= Depths() || !(range.to > range.from) || !(range.width > 0)) return;
    const std::span<const std::uint32_t> row = Row(depth);
    const auto spans = m_spans.Spans();
    std::size_t i = FirstVisible(row, range.from);
    while (i < row.size()) {
        const CSpan& s = spans[row[i]];
        if (static_cast<double>(s.m_start) >= range.to) return;
        const double x0 = range.X(static_cast<double>(s.m_start));
        const double x1 = range.X(static_cast<double>(s.m_end));
        if (x1 - x0 >= 1.0) {
            visit(TimelineBlock{x0, x1, row[i], 1});
            ++i;
            continue;
        }
        // Whole pixels from the one the first starts in. Narrow spans that
        // start before the pixel after the block join it; each round that goes
        // on grows the block by a pixel, so the cost is in pixels, not spans.
        const double left = std::floor(x0);
        double right = left + 1.0;
        std::size_t end = i + 1;
        for (;;) {
            std::size_t next = FirstFrom(row, end, std::min(range.Time(right + 1.0), range.to));
            // A wide span that starts by the block is drawn on its own.
            if (next > end) {
                const CSpan& last = spans[row[next - 1]];
                if (range.X(static_cast<double>(last.m_end)) -
                        range.X(static_cast<double>(last.m_start)) >=
                    1.0)
                    --next;
            }
            if (next == end) break;
            end = next;
            const CSpan& last = spans[row[end - 1]];
            right = std::max({right, std::floor(range.X(static_cast<double>(last.m_start))) + 1.0,
                              std::ceil(range.X(static_cast<double>(last.m_end)))});
        }
        visit(TimelineBlock{left, right, row[i], static_cast<std::uint32_t>(end - i)});
        i = end;
    }
}

}  // namespace sondar
