/*
 * Draws swatches with their words in wrapping rows, all from one table whose order is the drawing
 * order. Place is the only layout routine: without lists it just measures the height for
 * heightForWidth, with them it also gives paintEvent its rectangles, so the height asked for and
 * the picture agree. Colours come from the palette at each paint, so none are stored.
 */
#include "panes/TimelineLegend.h"

#include "panes/TimelinePainter.h"

#include <QFontMetrics>
#include <QPainter>

namespace sondar::gui {

namespace {

enum class Swatch {
    Call,
    Sql,
    Er,
    Ube,
    Long,
    Unclosed,
    Clamped,
    Merged,
    Error,
    Warning,
    Marker,
    Gap
};

struct Item {
    Swatch swatch;
    const char* word;
};

constexpr Item kItems[] = {
    {Swatch::Call, "BSFN call"},  {Swatch::Sql, "SQL"},       {Swatch::Er, "Event rule"},
    {Swatch::Ube, "UBE section"}, {Swatch::Long, "Long"},     {Swatch::Unclosed, "Unclosed"},
    {Swatch::Clamped, "Clamped"}, {Swatch::Merged, "Merged"}, {Swatch::Error, "Error"},
    {Swatch::Warning, "Warning"}, {Swatch::Marker, "Marker"}, {Swatch::Gap, "Timing gap"},
};

// Fills the base first and then lays hatching or an outline over it. The pen and brush are left
// changed, so the caller sets its own before drawing text.
void DrawSwatch(QPainter& p, const TimelineColours& c, Swatch swatch, const QRectF& r) {
    p.setPen(Qt::NoPen);
    switch (swatch) {
        // Long, unclosed and clamped are marks on a block rather than colours of their own, so
        // they start from the plain call fill.
        case Swatch::Call:
        case Swatch::Long:
        case Swatch::Unclosed:
        case Swatch::Clamped:
            p.fillRect(r, c.call);
            break;
        case Swatch::Sql:
            p.fillRect(r, c.sql);
            break;
        case Swatch::Er:
            p.fillRect(r, c.er);
            break;
        case Swatch::Ube:
            p.fillRect(r, c.ube);
            break;
        case Swatch::Merged:
            p.fillRect(r, c.Merged(SpanKind::Call));
            break;
        case Swatch::Gap:
            p.fillRect(r, c.gap);
            p.setPen(c.grid);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        case Swatch::Error:
        case Swatch::Warning:
        case Swatch::Marker: {
            p.setBrush(swatch == Swatch::Error     ? c.error
                       : swatch == Swatch::Warning ? c.warning
                                                   : c.marker);
            // A triangle with its tip at the bottom, the shape the marks have on a lane's name
            // row.
            const QPointF t[] = {r.topLeft(), r.topRight(), {r.center().x(), r.bottom()}};
            p.drawPolygon(t, 3);
            break;
        }
    }
    if (swatch == Swatch::Unclosed)
        p.fillRect(r, QBrush(c.TextOn(SpanKind::Call), Qt::BDiagPattern));
    if (swatch == Swatch::Long || swatch == Swatch::Clamped) {
        QPen pen(swatch == Swatch::Long ? c.longOutline : c.TextOn(SpanKind::Call),
                 swatch == Swatch::Long ? 2 : 1,
                 swatch == Swatch::Clamped ? Qt::DashLine : Qt::SolidLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The inset of one pixel keeps the outline, two pixels wide for a long call, inside the
        // swatch.
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }
}

}  // namespace

CTimelineLegend::CTimelineLegend(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TimelineLegend"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QStringList CTimelineLegend::Words() {
    QStringList words;
    for (const Item& item : kItems)
        words.append(QString::fromLatin1(item.word));
    return words;
}

// Each item's swatch and word, placed in rows that fit `width`; the height used.
int CTimelineLegend::Place(int width, std::vector<QRectF>* swatches,
                           std::vector<QRectF>* words) const {
    const QFontMetrics metrics = fontMetrics();
    const double row = metrics.height() + 6;
    const double side = metrics.height() - 4;
    double x = 4;
    double y = 0;
    for (const Item& item : kItems) {
        const double word = metrics.horizontalAdvance(QString::fromLatin1(item.word)) + 2;
        const double itemWidth = side * 1.6 + 4 + word;
        // An item is never wrapped when it is first in its row. Without the test on x, an item
        // wider than the widget would leave an empty row above it.
        if (x > 4 && x + itemWidth > width) {
            x = 4;
            y += row;
        }
        if (swatches) swatches->push_back(QRectF(x, y + (row - side) / 2, side * 1.6, side));
        if (words) words->push_back(QRectF(x + side * 1.6 + 4, y, word, row));
        x += itemWidth + 10;
    }
    // y is the top of the last row, so that row's height is added: with rows of 20, a legend of
    // two rows ends with y at 20 and returns 40.
    return int(y + row);
}

bool CTimelineLegend::hasHeightForWidth() const {
    return true;
}

int CTimelineLegend::heightForWidth(int width) const {
    return Place(width, nullptr, nullptr);
}

QSize CTimelineLegend::sizeHint() const {
    return {400, heightForWidth(400)};
}

void CTimelineLegend::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A narrower legend wraps into more rows, and the minimum height keeps a layout from squeezing
    // them away. The height depends on the width alone, so a resize caused by this call asks for
    // the same height again and settles.
    setMinimumHeight(heightForWidth(width()));
}

void CTimelineLegend::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TimelineColours c = TimelineColours::From(palette());
    std::vector<QRectF> swatches;
    std::vector<QRectF> words;
    Place(width(), &swatches, &words);
    // Place adds one rectangle to each list per table entry, so one index serves the table and
    // both lists.
    for (std::size_t i = 0; i < std::size(kItems); ++i) {
        DrawSwatch(p, c, kItems[i].swatch, swatches[i]);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(words[i], Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(kItems[i].word));
    }
}

}  // namespace sondar::gui
