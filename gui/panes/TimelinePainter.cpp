/*
 * Paints a scene from back to front: the background, the lanes in view, the marked range, and the
 * ruler last. Within a lane the gaps lie lowest, then the name, the marks and the blocks. Gaps and
 * marks are found by binary search and skipped once their pixel is covered, so dense data does not
 * draw the same pixel again and again. Everything is read from the scene and the geometry it
 * points to, and nothing is kept between calls.
 */
#include "panes/TimelinePainter.h"

#include "models/Cp1252Text.h"
#include "panes/TimelineGeometry.h"
#include "panes/TimelineText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace sondar::gui {

namespace {

constexpr double kLabelMinWidth = 24;  // pixels: narrower blocks carry no text
constexpr double kMarkSize = kTimelineMarkHalfWidth;
constexpr std::size_t kMarksLookedAt = 64;  // per pixel, for the gravest

// The items must ascend by the time that timeOf gives, or the search misses some. When none is
// late enough the result is the size of the span, which the callers' loops take as the end.
template <class T, class TimeOf>
std::size_t FirstAtOrAfter(std::span<const T> items, double time, TimeOf timeOf) {
    return std::size_t(
        std::lower_bound(items.begin(), items.end(), time,
                         [&](const T& item, double t) { return double(timeOf(item)) < t; }) -
        items.begin());
}

void PaintRuler(QPainter& p, const TimelineScene& scene) {
    const CTimelineGeometry& g = *scene.geometry;
    const TimelineRange& r = g.Range();
    const TimelineColours& c = scene.colours;
    const QFontMetricsF metrics(scene.font);
    const double height = g.RulerHeight();
    p.fillRect(QRectF(0, 0, r.width, height), c.background);
    p.setPen(c.grid);
    p.drawLine(QPointF(0, height - 0.5), QPointF(r.width, height - 0.5));
    // The width of a full clock text plus some air is the least distance between labelled ticks,
    // so neighbouring labels do not run into each other.
    const double labelWidth = metrics.horizontalAdvance(QStringLiteral("00:00:00.000000")) + 16;
    const double step = RulerStep((r.to - r.from) / r.width, labelWidth);
    const double minor = step / 5;
    p.setPen(c.faint);
    // Starting at a multiple of the step ties the ticks to times instead of to the view's edge, so
    // they move with the picture when it is panned. From 1300 with a minor step of 200 the first
    // tick is at 1400.
    for (double t = std::ceil(r.from / minor) * minor; t < r.to; t += minor) {
        // The half pixel puts the line on the middle of a pixel column, so it is not spread over
        // two.
        const double x = std::round(r.X(t)) + 0.5;
        p.drawLine(QPointF(x, height - 4), QPointF(x, height));
    }
    p.setPen(c.text);
    for (double t = std::ceil(r.from / step) * step; t < r.to; t += step) {
        const double x = std::round(r.X(t)) + 0.5;
        p.drawLine(QPointF(x, height - 9), QPointF(x, height));
        p.drawText(QRectF(x + 3, 0, labelWidth, height - 6), Qt::AlignLeft | Qt::AlignVCenter,
                   ClockText(t));
    }
}

// Gaps shaded over the lane's rows, each pixel once.
void PaintGaps(QPainter& p, const TimelineScene& scene, int lane, const QRectF& band) {
    const TimelineRange& r = scene.geometry->Range();
    const auto gaps = scene.layout->Lanes()[std::size_t(lane)].Spans().Gaps();
    // Searched by end and not by start, so a gap that began before the left edge but reaches into
    // the view is found.
    std::size_t i = FirstAtOrAfter(gaps, r.from, [](const CSpanGap& g) { return g.m_end; });
    while (i < gaps.size() && double(gaps[i].m_start) < r.to) {
        const double x0 = std::max(r.X(double(gaps[i].m_start)), -1.0);
        // A gap is at least one pixel wide, however short it is at this zoom.
        const double x1 = std::max(std::min(r.X(double(gaps[i].m_end)), r.width + 1), x0 + 1);
        p.fillRect(QRectF(x0, band.top(), x1 - x0, band.height()), scene.colours.gap);
        // The next gap that ends past this one's last pixel.
        const std::size_t next = FirstAtOrAfter(gaps, r.Time(std::floor(x1) + 1),
                                                [](const CSpanGap& g) { return g.m_end; });
        // Goes on by at least one gap even if rounding makes the search land on this one again;
        // otherwise the loop could stand still.
        i = std::max(i + 1, next);
    }
}

// Errors, warnings and markers on the lane's name row, each pixel once.
void PaintMarks(QPainter& p, const TimelineScene& scene, int lane, double top) {
    const TimelineRange& r = scene.geometry->Range();
    const TimelineColours& c = scene.colours;
    const auto marks = scene.layout->Lanes()[std::size_t(lane)].Spans().Marks();
    const auto time = [](const CSpanMark& m) { return m.m_time; };
    // Begins half a triangle's width before the left edge, so a mark whose tip is just outside
    // still shows the part that reaches in.
    std::size_t i = FirstAtOrAfter(marks, r.from - kMarkSize * (r.to - r.from) / r.width, time);
    const double bottom = top + scene.geometry->RowHeight() - 1;
    p.setPen(Qt::NoPen);
    while (i < marks.size() && double(marks[i].m_time) < r.to) {
        const double x = std::round(r.X(double(marks[i].m_time)));
        const std::size_t next = std::max(i + 1, FirstAtOrAfter(marks, r.Time(x + 1), time));
        // Marks that share a pixel show the gravest of them, looked for among
        // the first few so that a pixel costs the same however many there are.
        MarkKind kind = marks[i].m_kind;
        // Taking the least kind relies on MarkKind listing the graver kinds first; a kind added to
        // it has to keep that order.
        for (std::size_t k = i + 1; k < next && k < i + kMarksLookedAt; ++k)
            kind = std::min(kind, marks[k].m_kind);
        p.setBrush(kind == MarkKind::Error     ? c.error
                   : kind == MarkKind::Warning ? c.warning
                                               : c.marker);
        const QPointF triangle[] = {{x - kMarkSize, bottom - 2 * kMarkSize},
                                    {x + kMarkSize, bottom - 2 * kMarkSize},
                                    {x, bottom}};
        p.drawPolygon(triangle, 3);
        i = next;
    }
}

// Built up in layers: fill, hatching for an unclosed span, outline, text. A block merged from
// several spans stops after its fill, since the state and name of one span would not hold for the
// rest.
void PaintBlock(QPainter& p, const TimelineScene& scene, const CTimelineLane& lane, int laneIndex,
                std::uint32_t depth, const TimelineBlock& block, const QFontMetricsF& metrics) {
    const CTimelineGeometry& g = *scene.geometry;
    const TimelineColours& c = scene.colours;
    const CSpan& s = lane.Span(block.span);
    // Only the part in view, a pixel beyond each edge, so outlines stay off screen.
    const QRectF full = g.BlockRect(laneIndex, int(depth), block).adjusted(0, 0, 0, -1);
    const QRectF rect = full.intersected(QRectF(-2, full.top(), g.Width() + 4, full.height()));
    if (rect.isEmpty()) return;
    p.fillRect(rect, block.count > 1 ? c.Merged(s.m_kind) : c.Of(s.m_kind));
    if (block.count > 1) return;
    if (s.Unclosed()) p.fillRect(rect, QBrush(c.TextOn(s.m_kind), Qt::BDiagPattern));
    const bool selected = laneIndex == scene.selectedLane && block.span == scene.selectedSpan;
    // Span times are in microseconds and the threshold is in seconds: a span of 2500000 is 2.5,
    // long for a threshold of 2. A span exactly at the threshold is not long.
    const bool isLong = double(s.m_end - s.m_start) / 1e6 > scene.threshold;
    // Under three pixels an outline would cover the whole fill and hide the colour of the kind.
    if (rect.width() >= 3 && (s.Clamped() || isLong || selected)) {
        // Selection outranks long, and long outranks clamped, for the colour. A span both long and
        // clamped gets the long colour in dashes, while a selected one is always solid.
        QPen pen(selected ? c.selected
                 : isLong ? c.longOutline
                          : c.TextOn(s.m_kind),
                 selected || isLong ? 2 : 1,
                 s.Clamped() && !selected ? Qt::DashLine : Qt::SolidLine);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Half the pen's width inwards keeps the stroke inside the block and off its neighbours.
        const double inset = pen.widthF() / 2;
        p.drawRect(rect.adjusted(inset, inset, -inset, -inset));
    }
    if (rect.width() < kLabelMinWidth) return;
    // The text is laid out in the visible part only, so the name of a block that began left of the
    // view starts at the view's edge.
    const QRectF text =
        rect.intersected(QRectF(0, rect.top(), g.Width(), rect.height())).adjusted(3, 0, -3, 0);
    const QString label =
        metrics.elidedText(SpanName(lane, block.span), Qt::ElideRight, text.width());
    // A label cut down to its ellipsis says nothing, so it is left out.
    if (label.isEmpty() || label == QStringLiteral("…")) return;
    p.setPen(c.TextOn(s.m_kind));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, label);
}

void PaintLane(QPainter& p, const TimelineScene& scene, int laneIndex,
               const QFontMetricsF& metrics) {
    const CTimelineGeometry& g = *scene.geometry;
    const CTimelineLane& lane = scene.layout->Lanes()[std::size_t(laneIndex)];
    const TimelineColours& c = scene.colours;
    const double top = g.RowTop(laneIndex, -1);
    // The depth one past the last gives the lane's lower edge, which is also the top of the next
    // lane.
    const double bottom = g.RowTop(laneIndex, int(lane.Depths()));
    PaintGaps(p, scene, laneIndex, QRectF(0, top, g.Width(), bottom - top));
    p.setPen(c.grid);
    p.drawLine(QPointF(0, top + 0.5), QPointF(g.Width(), top + 0.5));
    p.setPen(c.faint);
    p.drawText(QRectF(4, top, g.Width() - 8, g.RowHeight()), Qt::AlignLeft | Qt::AlignVCenter,
               FromCp1252(lane.Name()));
    PaintMarks(p, scene, laneIndex, top);
    const double viewTop = g.RulerHeight();
    for (std::uint32_t d = 0; d < lane.Depths(); ++d) {
        const double y = g.RowTop(laneIndex, int(d));
        // A lane partly in view may still have rows under the ruler or below the bottom edge;
        // their blocks are not visited at all.
        if (y + g.RowHeight() <= viewTop || y >= g.Height()) continue;
        lane.VisitBlocks(d, g.Range(), [&](const TimelineBlock& block) {
            PaintBlock(p, scene, lane, laneIndex, d, block, metrics);
        });
    }
}

// t is the share of b: 0 gives a, 1 gives b. Black mixed into white at 0.8 is therefore a light
// grey.
QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t),
                            float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}

}  // namespace

TimelineColours TimelineColours::From(const QPalette& palette) {
    TimelineColours c;
    c.background = palette.color(QPalette::Base);
    c.text = palette.color(QPalette::Text);
    // The look is judged by the lightness of the background, on a scale of 0 to 255, and this flag
    // also decides the text colour on blocks.
    c.dark = c.background.lightness() < 128;
    c.faint = Mix(c.text, c.background, 0.35);
    c.grid = Mix(c.text, c.background, 0.8);
    if (c.dark) {
        c.call = QColor(0x3b, 0x6e, 0xa8);
        c.sql = QColor(0xb8, 0x6a, 0x1e);
        c.er = QColor(0x3f, 0x88, 0x3a);
        c.ube = QColor(0x86, 0x5a, 0x9c);
        c.gap = Mix(c.background, Qt::white, 0.11);
        c.longOutline = QColor(0xff, 0x6b, 0x6b);
    } else {
        c.call = QColor(0x8d, 0xb8, 0xe8);
        c.sql = QColor(0xf7, 0xbb, 0x7a);
        c.er = QColor(0x9c, 0xd6, 0x8f);
        c.ube = QColor(0xcd, 0xab, 0xe0);
        c.gap = Mix(c.background, Qt::black, 0.09);
        c.longOutline = QColor(0xc0, 0x10, 0x10);
    }
    c.error = QColor(0xe0, 0x20, 0x20);
    c.warning = QColor(0xe8, 0xa0, 0x00);
    c.marker = QColor(0x20, 0x80, 0xe0);
    c.selected = palette.color(QPalette::Highlight);
    c.marked = c.selected;
    // About a fifth opaque, so the blocks under the marked range stay readable.
    c.marked.setAlpha(50);
    return c;
}

QColor TimelineColours::Of(SpanKind kind) const {
    switch (kind) {
        case SpanKind::Call:
            return call;
        case SpanKind::Sql:
            return sql;
        case SpanKind::Er:
            return er;
        case SpanKind::Ube:
            return ube;
    }
    // Reached only by a value outside the four kinds, which is then shown as a call.
    return call;
}

QColor TimelineColours::Merged(SpanKind kind) const {
    // Two fifths background make a merged block paler than a single span of its kind.
    return Mix(Of(kind), background, 0.4);
}

QColor TimelineColours::TextOn(SpanKind) const {
    return dark ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x10, 0x10, 0x10);
}

double RulerStep(double microsPerPixel, double labelWidth) {
    // The time one label covers is the least step allowed. At 1000 microseconds per pixel and a
    // label of 110 pixels it is 110000; the power is 100000, one of it is too little, and the step
    // becomes 200000. The lower bound keeps the logarithm finite when the product is zero.
    const double least = microsPerPixel * labelWidth;
    double power = std::pow(10.0, std::floor(std::log10(std::max(least, 1e-3))));
    for (;;) {
        for (double m : {1.0, 2.0, 5.0})
            if (m * power >= least) return m * power;
        // Needed when even five times the power is too little: for 70 the tries 10, 20 and 50 fail
        // and the next round gives 100.
        power *= 10;
    }
}

// The geometry must be set and must have been given the lanes of this same layout, as the lane
// numbers from LanesInView index both. The layout may be null or empty, and then a hint replaces
// lanes and ruler.
void PaintTimeline(QPainter& p, const TimelineScene& scene) {
    const CTimelineGeometry& g = *scene.geometry;
    p.fillRect(QRectF(0, 0, g.Width(), g.Height()), scene.colours.background);
    p.setFont(scene.font);
    const QFontMetricsF metrics(scene.font);
    if (scene.layout && !scene.layout->empty()) {
        p.save();
        // Keeps rows scrolled partly under the ruler from painting into its area.
        p.setClipRect(QRectF(0, g.RulerHeight(), g.Width(), g.Height() - g.RulerHeight()));
        const auto [first, last] = g.LanesInView();
        for (int lane = first; lane < last; ++lane)
            PaintLane(p, scene, lane, metrics);
        if (scene.marked) {
            const TimelineRange& r = g.Range();
            // The two ends may come in either order. Equal ends still give a band one pixel wide.
            const double x0 = r.X(std::min(scene.marked->first, scene.marked->second));
            const double x1 = r.X(std::max(scene.marked->first, scene.marked->second));
            const QRectF band(x0, g.RulerHeight(), std::max(x1 - x0, 1.0), g.Height());
            // In strips: a tall blended fill would be handed to other threads.
            for (double y = band.top(); y < band.bottom(); y += 48)
                p.fillRect(QRectF(band.left(), y, band.width(), std::min(48.0, band.bottom() - y)),
                           scene.colours.marked);
            p.setPen(scene.colours.text);
            const QString length =
                DurationText(std::abs(scene.marked->second - scene.marked->first));
            // The box reaches 400 pixels past the band, so the duration is readable even when the
            // band is narrower than its text.
            p.drawText(band.adjusted(4, 4, 400, 0), Qt::AlignLeft | Qt::AlignTop, length);
        }
        p.restore();
        // Only after the restore, since the clip set for the lanes would cut the ruler away.
        PaintRuler(p, scene);
    } else {
        p.setPen(scene.colours.faint);
        p.drawText(QRectF(0, 0, g.Width(), g.Height()), Qt::AlignCenter,
                   QStringLiteral("Select a process, a thread or a user to see its timeline"));
    }
}

}  // namespace sondar::gui
