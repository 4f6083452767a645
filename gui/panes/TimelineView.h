#pragma once
// The Timeline's drawing: the lanes of the shown node as a flame chart under
// a ruler of the log's clock. The wheel zooms at the cursor, a drag pans,
// Shift+drag measures a range; W/S zoom, A/D pan, Home shows everything, a
// double-click zooms to a span. A click selects a span; the arrows walk to
// its neighbours, its parent and its first child, Shift+Up and Shift+Down to
// the lane above or below; Enter goes to its entry.

#include "model/TimelineLayout.h"
#include "panes/TimelineGeometry.h"

#include <QAbstractScrollArea>

#include <memory>
#include <optional>

namespace sondar {
class CLogModel;
struct CLogDetail;
}  // namespace sondar

namespace sondar::gui {

struct TimelineScene;

class CTimelineView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Selected {
        int lane = -1;
        std::uint32_t span = 0;
        bool operator==(const Selected&) const = default;
    };

    explicit CTimelineView(QWidget* parent);

    // Shows a node's lanes over the model their entries belong to; the view
    // holds the model while it shows them. The whole time is in view.
    void SetLayout(std::shared_ptr<const CLogModel> model, CTimelineLayout layout);
    // The same node's lanes once its model grew: the range in view, the scroll
    // and the highlighted span stay; a view showing everything goes on
    // showing everything, to the new end.
    void Regrow(std::shared_ptr<const CLogModel> model, CTimelineLayout layout);
    void Clear();
    const CTimelineLayout& Layout() const { return m_layout; }
    const std::shared_ptr<const CLogModel>& Model() const { return m_model; }
    CTimelineGeometry& Geometry() { return m_geometry; }
    const CTimelineGeometry& Geometry() const { return m_geometry; }

    // Highlights the span that holds an entry and brings it into view at the
    // zoom shown; an entry of no lane here takes the highlight away.
    void ShowEntry(const CLogDetail& entry);
    std::optional<Selected> Selection() const { return m_selected; }
    void Select(std::optional<Selected> selected, bool bringIntoView);
    // Zooms to a span, a twentieth of its length free on each side.
    void ZoomTo(Selected span);
    // Shows the whole time of the lanes, as Home does.
    void ShowAll();
    // The block under a point of the viewport, with its lane.
    std::optional<std::pair<int, TimelineBlock>> BlockAt(QPointF point) const;
    // The error, warning or marker drawn at a point of a lane's name row: its lane and position.
    std::optional<std::pair<int, std::uint32_t>> MarkAt(QPointF point) const;
    // The range Shift+drag marked, in microseconds; none when nothing is marked.
    std::optional<std::pair<double, double>> MarkedRange() const { return m_marked; }

    // The picture of what is in view.
    QImage Picture() const;

signals:
    // A span was clicked, or Enter pressed on one: its entry.
    void EntryChosen(const sondar::CLogDetail& entry);
    void SelectionChanged();
    // The range in view moved.
    void RangeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    TimelineScene Scene() const;
    void UpdateMetrics();
    void UpdateScrollBar();
    void Changed();
    // The neighbour of the selection: -1/+1 along its depth, or up to its
    // parent, or down to its first child.
    void Step(int key);
    void SelectInLane(int lane);
    // The span that holds an entry of the lists shown, if any.
    std::optional<Selected> SpanOf(const CLogDetail& entry) const;
    void ZoomKey(double factor);

    std::shared_ptr<const CLogModel> m_model;
    CTimelineLayout m_layout;
    CTimelineGeometry m_geometry;
    std::optional<Selected> m_selected;
    const CLogDetail* m_selectedEntry = nullptr;  // the entry of the span selected
    std::optional<std::pair<double, double>> m_marked;
    QPointF m_pressAt;
    QPointF m_lastAt;
    enum class Drag { None, Pan, Mark } m_drag = Drag::None;
    bool m_moved = false;
};

}  // namespace sondar::gui
