#pragma once
// Where the Timeline draws: the time range over the view's width, the rows
// of its lanes below the ruler (a lane's name row, then one row per depth),
// and the vertical scroll. Pure arithmetic, so its rectangles can be tested
// exactly; zooming keeps the time under the cursor where it is.

#include "model/TimelineLayout.h"

#include <QRectF>

#include <cstdint>
#include <vector>

namespace sondar::gui {

class CTimelineGeometry {
public:
    // A row: a lane's name row (depth -1) or one of its depths; lane -1 is none.
    struct Row {
        int lane = -1;
        int depth = -1;
        bool operator==(const Row&) const = default;
    };

    // The depths of each lane, in order.
    void SetLanes(std::vector<std::uint32_t> depths);
    void SetRowHeight(double height) { m_rowHeight = height; }
    void SetRulerHeight(double height) { m_rulerHeight = height; }
    // The drawing area; the range keeps its times, so a wider view shows more detail.
    void SetSize(double width, double height);
    // The whole time the lanes cover: what Home shows.
    void SetExtent(std::uint64_t start, std::uint64_t end);

    const TimelineRange& Range() const { return m_range; }
    double RowHeight() const { return m_rowHeight; }
    double RulerHeight() const { return m_rulerHeight; }
    double Width() const { return m_range.width; }
    double Height() const { return m_height; }

    // The range shown, held between the narrowest zoom (a microsecond over a
    // hundred pixels) and twice the extent, and kept touching the extent.
    void SetRange(double from, double to);
    // Zooms in by `factor` (above 1) or out (below 1), the time at `x` staying at `x`.
    void ZoomAt(double x, double factor);
    // Moves the picture `dx` pixels to the right (earlier times come into view).
    void Pan(double dx);
    void ShowAll();
    // The whole extent is in view (as after Home, or zoomed out beyond it).
    bool ShowsAll() const { return m_range.from <= m_start && m_range.to >= m_end; }
    // A time span with a twentieth of its length free on each side.
    void Show(double start, double end);

    // Brings a span into view without zooming: a span wholly outside the range
    // gets its start in the middle; a row out of view scrolls in below its
    // lane's name row, as far as the view's height allows.
    void BringIntoView(int lane, int depth, double start, double end);

    double ContentHeight() const;
    double ScrollY() const { return m_scrollY; }
    // Held between the top and the last row in view.
    void SetScrollY(double y);
    double MaxScrollY() const;
    // The top of a lane's row in view coordinates (below the ruler, scrolled).
    double RowTop(int lane, int depth) const;
    QRectF BlockRect(int lane, int depth, const TimelineBlock& block) const;
    // The row at a height of the view; none on the ruler and below the last.
    Row RowAt(double y) const;
    // The lanes any part of which is in view, [first, last).
    std::pair<int, int> LanesInView() const;

private:
    std::vector<std::uint32_t> m_depths;
    std::vector<double> m_laneTop;  // content y of each lane, and the end
    double m_rowHeight = 18;
    double m_rulerHeight = 24;
    double m_height = 0;
    double m_scrollY = 0;
    double m_start = 0;
    double m_end = 1;
    TimelineRange m_range;
};

}  // namespace sondar::gui
