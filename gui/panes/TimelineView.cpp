/*
 * Shows the chart and turns mouse and keys into a visible time range, a scroll position and a
 * selection. Range and scroll live in m_geometry; handlers change it and call Changed, which
 * repaints and emits RangeChanged. Select notes a span together with its log entry, because span
 * numbers do not survive Regrow but the entry can be looked up again. The scroll bar mirrors the
 * geometry: UpdateScrollBar copies the geometry to the bar and scrollContentsBy copies the bar
 * back, so a change of heights must be followed by UpdateScrollBar. Screen and saved picture are
 * painted from the same Scene.
 */
#include "panes/TimelineView.h"

#include "model/LogModel.h"
#include "panes/TimelinePainter.h"
#include "panes/TimelineText.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace sondar::gui {

namespace {

constexpr double kWheelStep = 1.25;  // zoom per wheel notch
constexpr double kKeyZoom = 1.5;
constexpr double kKeyPan = 0.2;   // of the width per A or D
constexpr double kDragSlack = 3;  // pixels a press may move and still be a click

}  // namespace

CTimelineView::CTimelineView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("TimelineView"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Mouse tracking delivers moves without a pressed button too, which mouseMoveEvent has to
    // ignore.
    viewport()->setMouseTracking(true);
    // Tells Qt not to clear the background first, so PaintTimeline must fill the whole viewport.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 80);
    UpdateMetrics();
}

// Feeds the geometry everything that depends on the font, the lanes or the viewport. It has to run
// again whenever the font or m_layout changes, or rows would be hit and drawn at their old places.
void CTimelineView::UpdateMetrics() {
    const QFontMetricsF metrics(font());
    m_geometry.SetRowHeight(std::ceil(metrics.height()) + 4);
    m_geometry.SetRulerHeight(std::ceil(metrics.height()) + 10);
    std::vector<std::uint32_t> depths;
    for (const CTimelineLane& lane : m_layout.Lanes())
        depths.push_back(lane.Depths());
    m_geometry.SetLanes(std::move(depths));
    m_geometry.SetSize(viewport()->width(), viewport()->height());
    UpdateScrollBar();
}

// Starts afresh with another node: selection, mark and scroll are dropped, since they refer to the
// old layout. SelectionChanged is emitted even if nothing was selected before.
void CTimelineView::SetLayout(std::shared_ptr<const CLogModel> model, CTimelineLayout layout) {
    m_model = std::move(model);
    m_layout = std::move(layout);
    m_selected.reset();
    m_selectedEntry = nullptr;
    m_marked.reset();
    m_geometry.SetScrollY(0);
    UpdateMetrics();
    m_geometry.SetExtent(m_layout.Start(), m_layout.End());
    UpdateScrollBar();
    Changed();
    emit SelectionChanged();
}

// Swaps in a newer layout of a growing log while keeping the user's place. Range and scroll are
// read first, because the calls below overwrite them: UpdateMetrics alone can move the scroll
// position through the scroll bar.
void CTimelineView::Regrow(std::shared_ptr<const CLogModel> model, CTimelineLayout layout) {
    const bool all = m_geometry.ShowsAll();
    const TimelineRange range = m_geometry.Range();
    const double scrollY = m_geometry.ScrollY();
    m_model = std::move(model);
    m_layout = std::move(layout);
    UpdateMetrics();
    m_geometry.SetExtent(m_layout.Start(), m_layout.End());
    // The old range is put back only if it was a part of the log; a view that showed everything
    // takes the new extent instead and so follows the growth.
    if (!all) m_geometry.SetRange(range.from, range.to);
    m_geometry.SetScrollY(scrollY);
    const std::optional<Selected> before = m_selected;
    // The highlight goes by its entry: the spans are numbered afresh.
    m_selected = m_selectedEntry ? SpanOf(*m_selectedEntry) : std::nullopt;
    if (!m_selected) m_selectedEntry = nullptr;
    UpdateScrollBar();
    Changed();
    // Only the loss of the highlight is reported. A span that merely got a new number is still the
    // same selection to listeners.
    if (m_selected.has_value() != before.has_value()) emit SelectionChanged();
}

// Finds an entry's span without a search, as m_position is its index in the lane's own list. The
// address is compared as well, because the same position exists in other lanes; a copy of an entry
// is therefore not found.
std::optional<CTimelineView::Selected> CTimelineView::SpanOf(const CLogDetail& entry) const {
    const auto& lanes = m_layout.Lanes();
    for (std::size_t l = 0; l < lanes.size(); ++l) {
        const auto entries = lanes[l].Spans().Entries();
        if (entry.m_position >= entries.size() || entries[entry.m_position] != &entry) continue;
        const std::uint32_t span = lanes[l].SpanOfEntry(entry.m_position);
        if (span != CSpan::kNone) return Selected{int(l), span};
        // The entry belongs to this lane but to no span, so trying further lanes would be
        // pointless.
        break;
    }
    return std::nullopt;
}

void CTimelineView::Clear() {
    // Goes through SetLayout so that listeners get the same signals as for a new node.
    SetLayout(nullptr, {});
}

void CTimelineView::UpdateScrollBar() {
    // Unblocked: the scroll area shows the bar when its range says so.
    QScrollBar* bar = verticalScrollBar();
    // Rounded up so the last part of a pixel can be reached: 120.4 gives 121. The range must be
    // set before the value, which Qt clamps to it. If the bar's value changes, scrollContentsBy
    // writes it back to the geometry.
    bar->setRange(0, int(std::ceil(m_geometry.MaxScrollY())));
    // The ruler takes its height from the visible part, so a page is what remains below it, and at
    // least one pixel.
    bar->setPageStep(std::max(1, viewport()->height() - int(m_geometry.RulerHeight())));
    bar->setSingleStep(int(m_geometry.RowHeight()));
    bar->setValue(int(m_geometry.ScrollY()));
}

void CTimelineView::Changed() {
    viewport()->update();
    emit RangeChanged();
}

void CTimelineView::ShowEntry(const CLogDetail& entry) {
    // An entry without a span clears the selection and leaves the view where it is.
    const std::optional<Selected> span = SpanOf(entry);
    Select(span, span.has_value());
}

void CTimelineView::Select(std::optional<Selected> selected, bool bringIntoView) {
    // A lane outside the layout counts as no selection. The span number is not checked, so callers
    // must take it from the present layout.
    if (selected && (selected->lane < 0 || std::size_t(selected->lane) >= m_layout.Lanes().size()))
        selected.reset();
    const bool changed = selected != m_selected;
    m_selected = selected;
    // Noted now: the lists the spans index may move in memory once the model grows.
    m_selectedEntry = nullptr;
    if (selected) {
        const CTimelineLane& lane = m_layout.Lanes()[std::size_t(selected->lane)];
        const std::uint32_t entry = lane.Span(selected->span).m_entry;
        if (entry < lane.Spans().Entries().size()) m_selectedEntry = lane.Spans().Entries()[entry];
    }
    // Bringing the span into view can change the scroll position, so the bar is brought into line
    // afterwards.
    if (selected && bringIntoView) {
        const CSpan& s = m_layout.Lanes()[std::size_t(selected->lane)].Span(selected->span);
        m_geometry.BringIntoView(selected->lane, int(s.m_depth), double(s.m_start),
                                 double(s.m_end));
        UpdateScrollBar();
    }
    Changed();
    if (changed) emit SelectionChanged();
}

// Changes the time range only; selection and vertical scroll stay as they are.
void CTimelineView::ZoomTo(Selected span) {
    if (span.lane < 0 || std::size_t(span.lane) >= m_layout.Lanes().size()) return;
    const CSpan& s = m_layout.Lanes()[std::size_t(span.lane)].Span(span.span);
    m_geometry.Show(double(s.m_start), double(s.m_end));
    Changed();
}

void CTimelineView::ShowAll() {
    m_geometry.ShowAll();
    Changed();
}

std::optional<std::pair<int, TimelineBlock>> CTimelineView::BlockAt(QPointF point) const {
    const CTimelineGeometry::Row row = m_geometry.RowAt(point.y());
    // A lane's row without a depth belongs to the marks, which MarkAt looks up with the opposite
    // test, so one point never hits both a mark and a block.
    if (row.lane < 0 || row.depth < 0) return std::nullopt;
    const CTimelineLane& lane = m_layout.Lanes()[std::size_t(row.lane)];
    const auto block = lane.BlockAt(std::uint32_t(row.depth), m_geometry.Range(), point.x());
    if (!block) return std::nullopt;
    return std::pair{row.lane, *block};
}

// The scene points into this view's layout and geometry, so it is meant for one painting and must
// not be kept. Colours and font are read each time, which lets a new palette show at the next
// repaint.
TimelineScene CTimelineView::Scene() const {
    TimelineScene scene;
    scene.layout = &m_layout;
    scene.geometry = &m_geometry;
    scene.colours = TimelineColours::From(palette());
    scene.font = font();
    scene.threshold = m_model ? m_model->Settings().m_threshold : 1.0;
    if (m_selected) {
        scene.selectedLane = m_selected->lane;
        scene.selectedSpan = m_selected->span;
    }
    scene.marked = m_marked;
    return scene;
}

std::optional<std::pair<int, std::uint32_t>> CTimelineView::MarkAt(QPointF point) const {
    const CTimelineGeometry::Row row = m_geometry.RowAt(point.y());
    if (row.lane < 0 || row.depth >= 0) return std::nullopt;
    const TimelineRange& r = m_geometry.Range();
    // MarkNear works in time, so the triangle's half width is converted. With 1,000,000
    // microseconds over 1000 pixels, 5 pixels become a reach of 5000 microseconds.
    const std::uint32_t mark = m_layout.Lanes()[std::size_t(row.lane)].MarkNear(
        r.Time(point.x()), kTimelineMarkHalfWidth * (r.to - r.from) / r.width);
    if (mark == CSpan::kNone) return std::nullopt;
    return std::pair{row.lane, mark};
}

QImage CTimelineView::Picture() const {
    const qreal ratio = devicePixelRatioF();
    // The image has the screen's physical pixels, and the ratio set next lets the painter work in
    // logical ones: 800 by 400 at ratio 2 becomes 1600 by 800. The focus frame is drawn only in
    // paintEvent and so stays out of the picture.
    QImage image(viewport()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    PaintTimeline(painter, Scene());
    return image;
}

void CTimelineView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    PaintTimeline(painter, Scene());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        // Half a pixel inwards on each side, so that the one-pixel line falls within the viewport
        // and its outer half is not cut off.
        painter.drawRect(QRectF(viewport()->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void CTimelineView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new height also changes how far the lanes can scroll, hence the scroll bar update after
    // it.
    m_geometry.SetSize(viewport()->width(), viewport()->height());
    UpdateScrollBar();
    Changed();
}

void CTimelineView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateMetrics();
        Changed();
    }
}

void CTimelineView::scrollContentsBy(int, int) {
    // The distances Qt passes are ignored, as the bar's value is the position itself. The time
    // range does not change here, so RangeChanged is not emitted.
    m_geometry.SetScrollY(verticalScrollBar()->value());
    viewport()->update();
}

void CTimelineView::wheelEvent(QWheelEvent* event) {
    if (m_layout.empty()) return;
    const QPoint angle = event->angleDelta();
    if (event->modifiers() & Qt::ShiftModifier) {
        // Shift+wheel scrolls the lanes (some systems turn it into a sideways wheel).
        const int steps = angle.y() != 0 ? angle.y() : angle.x();
        // A usual wheel notch is 120, which moves three rows: with rows of 20 pixels, 120 * 20 /
        // 40 is 60 pixels.
        verticalScrollBar()->setValue(verticalScrollBar()->value() -
                                      steps * int(m_geometry.RowHeight()) / 40);
    } else if (angle.x() != 0 && std::abs(angle.x()) > std::abs(angle.y())) {
        m_geometry.Pan(angle.x() / 2.0);
        Changed();
    } else if (angle.y() != 0) {
        // The exponent makes small steps add up: two events of 60 zoom as much as one of 120. One
        // notch up gives 1.25, two give 1.5625 and one down gives 0.8. The time under the pointer
        // is the fixed point.
        m_geometry.ZoomAt(event->position().x(), std::pow(kWheelStep, angle.y() / 120.0));
        Changed();
    }
    event->accept();
}

void CTimelineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_pressAt = m_lastAt = event->position();
    m_moved = false;
    // Shift is read only at the press, so letting go of it during the drag does not turn a mark
    // into a pan.
    m_drag = event->modifiers() & Qt::ShiftModifier ? Drag::Mark : Drag::Pan;
    if (m_drag == Drag::Mark) {
        const double t = m_geometry.Range().Time(event->position().x());
        // The mark starts with no length, and its second time follows the pointer.
        m_marked = std::pair{t, t};
        viewport()->update();
    }
}

void CTimelineView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (m_drag == Drag::None) return;
    // Once set it stays set until the next press, so a drag that returns to its start is not taken
    // for a click. The distance is the sum of both axes: 2 right and 2 down is 4 and counts as a
    // move.
    if ((at - m_pressAt).manhattanLength() > kDragSlack) m_moved = true;
    if (m_drag == Drag::Pan && m_moved) {
        m_geometry.Pan(at.x() - m_lastAt.x());
        // Subtracted so that the lanes follow the pointer; the geometry gets the new position
        // through scrollContentsBy.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - int(at.y() - m_lastAt.y()));
        Changed();
    } else if (m_drag == Drag::Mark) {
        // Dragging to the left puts the second time before the first, so the pair is not in order
        // of time.
        m_marked->second = m_geometry.Range().Time(at.x());
        viewport()->update();
    }
    // Updated within the slack too, so the chart does not jump by those first pixels when panning
    // begins.
    m_lastAt = at;
}

void CTimelineView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_drag == Drag::None) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    // The drag is ended before any signal goes out, so a listener never meets the view in the
    // middle of one.
    const Drag drag = m_drag;
    m_drag = Drag::None;
    if (drag == Drag::Mark) {
        if (!m_moved) m_marked.reset();  // a Shift+click takes the mark away
        viewport()->update();
        return;
    }
    if (m_moved) return;
    m_marked.reset();
    // A click on a mark only announces its entry; the selected span is left to whoever receives
    // EntryChosen.
    if (const auto mark = MarkAt(event->position())) {
        const CSpanLane& lane = m_layout.Lanes()[std::size_t(mark->first)].Spans();
        emit EntryChosen(lane.Entry(lane.Marks()[mark->second].m_entry));
        return;
    }
    const auto hit = BlockAt(event->position());
    // A merged block stands for several spans, so a click there clears the selection as empty
    // space does.
    if (!hit || hit->second.count > 1) {
        Select(std::nullopt, false);
        return;
    }
    Select(Selected{hit->first, hit->second.span}, false);
    const CTimelineLane& lane = m_layout.Lanes()[std::size_t(hit->first)];
    emit EntryChosen(lane.Spans().Entry(lane.Span(hit->second.span).m_entry));
}

// Qt sends this in place of the second press, so m_drag stays None and the release that follows
// selects nothing.
void CTimelineView::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto hit = BlockAt(event->position());
    if (!hit) return;
    // A merged block zooms to the time its pixels cover.
    if (hit->second.count == 1) {
        ZoomTo(Selected{hit->first, hit->second.span});
        return;
    }
    // Both times are worked out with the present range before Show replaces it.
    m_geometry.Show(m_geometry.Range().Time(hit->second.x0),
                    m_geometry.Range().Time(hit->second.x1));
    Changed();
}

void CTimelineView::ZoomKey(double factor) {
    const QPointF cursor = viewport()->mapFromGlobal(QCursor::pos());
    // The pointer counts only while it is over the chart; otherwise zooming keeps the middle of
    // the view in place.
    const bool inside = viewport()->underMouse() && viewport()->rect().contains(cursor.toPoint());
    m_geometry.ZoomAt(inside ? cursor.x() : m_geometry.Width() / 2, factor);
    Changed();
}

void CTimelineView::SelectInLane(int lane) {
    // This makes Shift with Up in the first lane, or Down in the last, do nothing.
    if (lane < 0 || std::size_t(lane) >= m_layout.Lanes().size()) return;
    // The first top-level span in view, else the lane's first.
    const CTimelineLane& l = m_layout.Lanes()[std::size_t(lane)];
    // A block may be a merged one; its first span is then selected, and bringing it into view goes
    // by that span's own times.
    const auto blocks = l.Blocks(0, m_geometry.Range());
    if (!blocks.empty())
        Select(Selected{lane, blocks.front().span}, true);
    else if (!l.Spans().Spans().empty())
        Select(Selected{lane, 0}, true);
}

void CTimelineView::Step(int key) {
    if (!m_selected) {
        // Without a selection the arrow is spent on getting one, whichever arrow it was.
        SelectInLane(m_geometry.LanesInView().first);
        return;
    }
    const CTimelineLane& lane = m_layout.Lanes()[std::size_t(m_selected->lane)];
    const std::uint32_t at = m_selected->span;
    // Left and right stay among siblings, up goes to the caller and down to the first span below.
    // At an edge the lane answers kNone and the selection stays.
    const std::uint32_t to = key == Qt::Key_Right  ? lane.NextSibling(at)
                             : key == Qt::Key_Left ? lane.PreviousSibling(at)
                             : key == Qt::Key_Up   ? lane.Parent(at)
                                                   : lane.FirstChild(at);
    if (to != CSpan::kNone) Select(Selected{m_selected->lane, to}, true);
}

void CTimelineView::keyPressEvent(QKeyEvent* event) {
    const double width = m_geometry.Width();
    switch (event->key()) {
        case Qt::Key_W:
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            ZoomKey(kKeyZoom);
            break;
        case Qt::Key_S:
        case Qt::Key_Minus:
            // The exact inverse, so one press of each brings the scale back.
            ZoomKey(1 / kKeyZoom);
            break;
        case Qt::Key_A:
            // A positive distance moves the picture to the right and so shows earlier times: 200
            // pixels on a width of 1000.
            m_geometry.Pan(width * kKeyPan);
            Changed();
            break;
        case Qt::Key_D:
            m_geometry.Pan(-width * kKeyPan);
            Changed();
            break;
        case Qt::Key_Home:
            ShowAll();
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // With Shift: the lane above or below.
            if (event->modifiers() & Qt::ShiftModifier) {
                const int lane = m_selected ? m_selected->lane : m_geometry.LanesInView().first;
                SelectInLane(lane + (event->key() == Qt::Key_Down ? 1 : -1));
                break;
            }
            Step(event->key());
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
            Step(event->key());
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            verticalScrollBar()->triggerAction(event->key() == Qt::Key_PageUp
                                                   ? QAbstractSlider::SliderPageStepSub
                                                   : QAbstractSlider::SliderPageStepAdd);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Announces the entry of the selected span as a click would, without changing
            // selection or range.
            if (m_selected) {
                const CTimelineLane& lane = m_layout.Lanes()[std::size_t(m_selected->lane)];
                emit EntryChosen(lane.Spans().Entry(lane.Span(m_selected->span).m_entry));
            }
            break;
        case Qt::Key_Z:
            // Zoom to the selected span, as a double-click does.
            if (m_selected) ZoomTo(*m_selected);
            break;
        case Qt::Key_Escape:
            // Takes away the marked time only; the selected span stays.
            m_marked.reset();
            viewport()->update();
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            // Returns past the accept below, so a key not used here can still reach the parent
            // widget.
            return;
    }
    event->accept();
}

bool CTimelineView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Marks are asked before blocks, in the same order as for a click.
        if (const auto mark = MarkAt(help->pos())) {
            const CSpanLane& lane = m_layout.Lanes()[std::size_t(mark->first)].Spans();
            QToolTip::showText(help->globalPos(), MarkToolTip(lane, lane.Marks()[mark->second]),
                               viewport());
            return true;
        }
        const auto hit = BlockAt(help->pos());
        if (!hit) {
            // Hides a tip left from the last block. Returning true keeps the base class from
            // handling the event further.
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const CTimelineLane& lane = m_layout.Lanes()[std::size_t(hit->first)];
        // Takes the same threshold as Scene, so a tip says long for the spans that are outlined.
        QToolTip::showText(
            help->globalPos(),
            BlockToolTip(lane, hit->second, m_model ? m_model->Settings().m_threshold : 1.0),
            viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace sondar::gui
