/*
 * Keeps the view's two axes within their limits: a range of times across, and a scroll over
 * stacked lanes down. Sizing, zooming, panning and jumping all end in SetRange or SetScrollY,
 * which do the limiting; only ShowAll sets the range directly. RowTop and RowAt are opposite
 * readings of one table of lane tops. SetLanes builds that table with the row height then in
 * force, so the row height has to be set before the lanes.
 */
#include "panes/TimelineGeometry.h"

#include <algorithm>

namespace sondar::gui {

namespace {

constexpr double kNarrowestPerPixel = 0.01;  // microseconds: one over a hundred pixels

}  // namespace

void CTimelineGeometry::SetLanes(std::vector<std::uint32_t> depths) {
    m_depths = std::move(depths);
    m_laneTop.assign(1, 0.0);
    // One name row plus the depths; the last entry is the end of all lanes. Depths 2 and 0 at a
    // row height of 18 give 0, 54 and 72.
    for (std::uint32_t d : m_depths)
        m_laneTop.push_back(m_laneTop.back() + (1.0 + d) * m_rowHeight);
    SetScrollY(m_scrollY);
}

void CTimelineGeometry::SetSize(double width, double height) {
    m_range.width = std::max(width, 1.0);
    m_height = std::max(height, 0.0);
    SetRange(m_range.from, m_range.to);
    SetScrollY(m_scrollY);
}

void CTimelineGeometry::SetExtent(std::uint64_t start, std::uint64_t end) {
    m_start = static_cast<double>(start);
    // A lane of one instant still gets a millisecond to show it in.
    m_end = end > start ? static_cast<double>(end) : m_start + 1000.0;
    ShowAll();
}

void CTimelineGeometry::SetRange(double from, double to) {
    const double extent = m_end - m_start;
    double length = std::clamp(to - from, kNarrowestPerPixel * m_range.width, 2.0 * extent);
    if (!(length > 0)) length = 1;
    // The length is limited about the middle asked for: with an extent of 0 to 1000, a request for
    // -1500 to 2500 becomes -500 to 1500.
    const double middle = (from + to) / 2;
    from = middle - length / 2;
    // The view always holds some of the extent: at most half of it may be empty.
    from = std::clamp(from, m_start - length / 2, m_end - length / 2);
    m_range.from = from;
    m_range.to = from + length;
}

void CTimelineGeometry::ZoomAt(double x, double factor) {
    // The negated test also turns away a NaN.
    if (!(factor > 0)) return;
    const double at = m_range.Time(x);
    const double length = (m_range.to - m_range.from) / factor;
    // Keeps the share of the range left of x: at x 250 of 1000, 0 to 400 zoomed by 2 becomes 50 to
    // 250, with 100 under x both times.
    const double from = at - x / m_range.width * length;
    SetRange(from, from + length);
    // A clamped zoom may have moved the time under x: as close as the extent lets it.
}

void CTimelineGeometry::Pan(double dx) {
    const double shift = dx * (m_range.to - m_range.from) / m_range.width;
    SetRange(m_range.from - shift, m_range.to - shift);
}

void CTimelineGeometry::ShowAll() {
    m_range.from = m_start;
    m_range.to = m_end;
}

void CTimelineGeometry::Show(double start, double end) {
    const double margin = std::max(end - start, 1.0) / 20;
    SetRange(start - margin, end + margin);
}

void CTimelineGeometry::BringIntoView(int lane, int depth, double start, double end) {
    const double length = m_range.to - m_range.from;
    if (end < m_range.from || start > m_range.to) SetRange(start - length / 2, start + length / 2);
    const double top = RowTop(lane, depth);
    if (top >= m_rulerHeight && top + m_rowHeight <= m_height) return;
    // With a view 400 high, depth 2 lands 54 below the ruler, its name row just under the ruler. A
    // deep row stops at half the height instead, and its name row stays hidden.
    const double nameRow = RowTop(lane, -1);
    SetScrollY(m_scrollY + (top - m_rulerHeight) -
               std::min(top - nameRow, m_height / 2 - m_rulerHeight));
}

double CTimelineGeometry::ContentHeight() const {
    return m_laneTop.empty() ? 0 : m_laneTop.back();
}

double CTimelineGeometry::MaxScrollY() const {
    return std::max(0.0, ContentHeight() - (m_height - m_rulerHeight));
}

void CTimelineGeometry::SetScrollY(double y) {
    m_scrollY = std::clamp(y, 0.0, MaxScrollY());
}

double CTimelineGeometry::RowTop(int lane, int depth) const {
    return m_rulerHeight - m_scrollY + m_laneTop[std::size_t(lane)] + (1.0 + depth) * m_rowHeight;
}

QRectF CTimelineGeometry::BlockRect(int lane, int depth, const TimelineBlock& block) const {
    return {block.x0, RowTop(lane, depth), block.x1 - block.x0, m_rowHeight};
}

CTimelineGeometry::Row CTimelineGeometry::RowAt(double y) const {
    if (y < m_rulerHeight || m_depths.empty()) return {};
    const double content = y - m_rulerHeight + m_scrollY;
    // The first top beyond the point ends the lane that holds it, so a point exactly on a top
    // belongs to the lane starting there.
    const auto next = std::upper_bound(m_laneTop.begin(), m_laneTop.end(), content);
    if (next == m_laneTop.begin() || next == m_laneTop.end()) return {};
    const int lane = int(next - m_laneTop.begin()) - 1;
    const int row = int((content - m_laneTop[std::size_t(lane)]) / m_rowHeight);
    return {lane, std::min(row, int(m_depths[std::size_t(lane)])) - 1};
}

std::pair<int, int> CTimelineGeometry::LanesInView() const {
    if (m_depths.empty()) return {0, 0};
    const double top = m_scrollY;
    const double bottom = m_scrollY + std::max(0.0, m_height - m_rulerHeight);
    const auto first = std::upper_bound(m_laneTop.begin(), m_laneTop.end(), top);
    // A lane that starts exactly on the bottom edge is left out.
    const auto last = std::lower_bound(m_laneTop.begin(), m_laneTop.end(), bottom);
    const int lanes = int(m_depths.size());
    return {std::clamp(int(first - m_laneTop.begin()) - 1, 0, lanes),
            std::clamp(int(last - m_laneTop.begin()), 0, lanes)};
}

}  // namespace sondar::gui
