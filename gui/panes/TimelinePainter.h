#pragma once
// Paints the Timeline: the ruler, the lanes with their names, marks and
// gaps, and the blocks of each depth in view. The work is bounded by the
// pixels: the layout gives at most a block per pixel and row, marks and gaps
// are looked up by time and drawn once per pixel, labels only where they fit.

#include "model/TimelineLayout.h"

#include <QColor>
#include <QFont>

#include <optional>
#include <utility>

class QPainter;
class QPalette;

namespace sondar::gui {

class CTimelineGeometry;

// Pixels from a mark's time to either side of its triangle.
constexpr double kTimelineMarkHalfWidth = 5;

// The colours of the picture, made from the look's palette.
struct TimelineColours {
    bool dark = false;
    QColor background, text, faint, grid, call, sql, er, ube, error, warning, marker, gap,
        longOutline, selected, marked;

    static TimelineColours From(const QPalette& palette);
    QColor Of(SpanKind kind) const;
    // Spans under a pixel merged: the kind's colour, paler. Gaps and merged
    // blocks are opaque, so painting them stays a plain fill.
    QColor Merged(SpanKind kind) const;
    // Text that reads on a block of this kind.
    QColor TextOn(SpanKind kind) const;
};

struct TimelineScene {
    const CTimelineLayout* layout = nullptr;
    const CTimelineGeometry* geometry = nullptr;
    TimelineColours colours;
    QFont font;
    double threshold = 1.0;  // seconds: longer spans are outlined
    int selectedLane = -1;
    std::uint32_t selectedSpan = 0;
    std::optional<std::pair<double, double>> marked;
};

// The step between two labelled ticks of the ruler, in microseconds: 1, 2 or
// 5 times a power of ten, the smallest that leaves `labelWidth` pixels between labels.
double RulerStep(double microsPerPixel, double labelWidth);

void PaintTimeline(QPainter& painter, const TimelineScene& scene);

}  // namespace sondar::gui
