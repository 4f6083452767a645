/*
 * Checks the timeline chart from its bare arithmetic up to the pane in a running main frame. The
 * geometry tests set sizes and ranges by hand and expect exact pixels; the others open a small log
 * through Opened, select a node in the tree and then look at lanes, highlight, menus, detail view
 * or exported files. Selection runs both ways: the tree decides which lanes are shown, a click in
 * the chart moves the detail view, and an entry chosen in the detail view highlights its span.
 * Spans are named by lane number and index within the lane, and times as offsets from ten o'clock,
 * so the expected values hold only for the fixture log as it stands.
 */
#include "TestSupport.h"

#include "documents/LogDocument.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "model/LogModel.h"
#include "models/DetailModel.h"
#include "models/FindModel.h"
#include "panes/FindPane.h"
#include "panes/PaneSet.h"
#include "panes/TimelineGeometry.h"
#include "panes/TimelinePainter.h"
#include "panes/TimelinePane.h"
#include "panes/TimelineText.h"
#include "panes/TimelineView.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace sondar;
using namespace sondar::gui;

namespace {

// Process 100: thread 1 has OuterFn holding InnerFn holding a statement, a
// gap of 2.4 s, then LateFn returning 2; thread 2 has OtherFn, then a
// statement that ClampFn ends before its end line.
const QString kTimelineLog = QStringLiteral(SONDAR_GUI_FIXTURES "/timeline-kernel.log");
// Offsets are added in microseconds: kTen + 50'000 is 10:00:00.050.
constexpr double kTen = 36'000'000'000.0;  // 10:00:00 in microseconds

// Thread 1 is the first thread and lane: its spans in entry order.
constexpr std::uint32_t kOuter = 0;
constexpr std::uint32_t kInner = 1;
constexpr std::uint32_t kStatement = 2;
// Follows the statement in entry order but lies on depth 0 again, beside OuterFn: the index says
// nothing about the depth.
constexpr std::uint32_t kLate = 3;

// The shared start of most tests. The constructor touches only the frame, so it also works when
// the log could not be opened; a test has to check `document` before it calls Select or reads
// entries.
struct Opened {
    Opened() : document(fixture.Open(kTimelineLog)) {
        CPaneSet& panes = fixture.frame->Panes();
        pane = panes.Timeline();
        view = pane->View();
    }
    // The process, or one of its threads, selected in the tree.
    void Select(int thread = -1) {
        // The process is the first row at the top of the tree and its threads are the rows below
        // it, so Select(0) is "Thread 1" and Select(1) is "Thread 2".
        CThreadView& tree = *document->Frame()->ThreadView();
        QModelIndex node = tree.model()->index(0, 0);
        if (thread >= 0) node = tree.model()->index(thread, 0, node);
        tree.selectionModel()->select(
            node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The middle of a span as the view shows it now.
    QPoint Middle(int lane, std::uint32_t span) const {
        // Worked out from the current range and scroll position, so call it after setting them.
        // With InnerFn from 0.2 to 0.4 s and a view of one second from ten o'clock, x is three
        // tenths of the width.
        const CSpan& s = view->Layout().Lanes()[std::size_t(lane)].Span(span);
        const TimelineRange& r = view->Geometry().Range();
        const double x = (r.X(double(s.m_start)) + r.X(double(s.m_end))) / 2;
        const double y =
            view->Geometry().RowTop(lane, int(s.m_depth)) + view->Geometry().RowHeight() / 2;
        // Mouse events take whole pixels, hence the rounding to the nearest one.
        return QPointF(x, y).toPoint();
    }
    const CLogDetail& EntryOf(int lane, std::uint32_t span) const {
        const CTimelineLane& l = view->Layout().Lanes()[std::size_t(lane)];
        // A span holds the index of its entry in the lane. The result refers to the entry itself,
        // so tests can compare addresses and tell apart two entries with the same text.
        return l.Spans().Entry(l.Span(span).m_entry);
    }
    // The entry the detail view stands on, or null when its current index has no node in the call
    // tree.
    const CLogDetail* DetailCurrent() const {
        const CDetailView& detail = *document->Frame()->DetailView();
        const std::uint32_t node = detail.Detail().NodeOf(detail.currentIndex());
        return node == CCallTree::kNone ? nullptr : detail.Detail().Tree().Entry(node);
    }

    // Must stay ahead of `document`, whose initializer already opens the log through it.
    test::CFrameFixture fixture;
    CLogDocument* document;
    CTimelinePane* pane = nullptr;
    CTimelineView* view = nullptr;
};

QStringList LaneNames(const CTimelineLayout& layout) {
    QStringList names;
    for (const CTimelineLane& lane : layout.Lanes())
        names.append(QString::fromStdString(lane.Name()));
    return names;
}

}  // namespace

// Each slot builds its own frame or geometry, so none depends on what another one left behind.
class TimelinePaneTest : public QObject {
    Q_OBJECT
private slots:
    void geometryOfANestedFixture();
    void rowsAtHeights();
    void zoomKeepsTheTimeUnderTheCursor();
    void followsTheTreeSelection();
    void hitTestingAtSpanEdges();
    void clickGoesToTheEntryAndKeepsTheZoom();
    void detailSelectionIsHighlightedAndScrolledIntoView();
    void emptiedOnCloseAndAnalyze();
    void jasUserIsOneLane();
    void toolTipsSayWhatASpanIs();
    void contextMenuCopiesAndFindsCalls();
    void keyboardZoomsPansAndWalksSpans();
    void savesThePictureAndFollowsTheLook();
    void exportsTheNodesTrace();
    void failedExportLeavesNoFile();
    void rulerStepsAdaptToTheZoom();
    void lanesThatDoNotFitScroll();
};

void TimelinePaneTest::geometryOfANestedFixture() {
    Opened t;
    QVERIFY(t.document);
    t.Select();
    const CTimelineLayout& layout = t.view->Layout();
    QCOMPARE(LaneNames(layout), QStringList({"Thread 1", "Thread 2"}));

    // A geometry of its own, with round sizes, keeps the expected pixels free of the font and the
    // window size.
    CTimelineGeometry g;
    g.SetRowHeight(20);
    g.SetRulerHeight(30);
    // A lane takes a name row and one row per depth: thread 1 has 1 + 3 and thread 2 has 1 + 1,
    // six rows of 20 pixels, which is the content height of 120 checked below.
    g.SetLanes({layout.Lanes()[0].Depths(), layout.Lanes()[1].Depths()});
    g.SetSize(1000, 400);
    g.SetExtent(layout.Start(), layout.End());
    // The extent covers both lanes: it starts with thread 2's OtherFn and ends with thread 1's
    // LateFn.
    QCOMPARE(g.Range().from, kTen + 50'000);
    QCOMPARE(g.Range().to, kTen + 3'500'000);
    // A second over 1000 pixels: a pixel is a millisecond.
    g.SetRange(kTen, kTen + 1'000'000);
    // Reads `g` anew at each call, so the same helper serves after the size and the scroll
    // position change. Without a block in the range it gives an empty rectangle.
    const auto rect = [&](int lane, std::uint32_t depth) {
        const auto blocks = layout.Lanes()[std::size_t(lane)].Blocks(depth, g.Range());
        return blocks.empty() ? QRectF() : g.BlockRect(lane, int(depth), blocks.front());
    };
    // x is 100 ms at one millisecond per pixel; y is the ruler's 30 plus the name row's 20.
    QCOMPARE(rect(0, 0), QRectF(100, 50, 500, 20));   // OuterFn below thread 1's name row
    QCOMPARE(rect(0, 1), QRectF(200, 70, 200, 20));   // InnerFn
    QCOMPARE(rect(0, 2), QRectF(250, 90, 50, 20));    // the statement
    // Lane 1 starts below lane 0's four rows, at 30 + 80 = 110, and its name row takes 20 more.
    // The width is not cut at the view's edge, where 1050 would become 1000.
    QCOMPARE(rect(1, 0), QRectF(50, 130, 1000, 20));  // OtherFn, past the right edge
    QCOMPARE(g.ContentHeight(), 120.0);
    // Scrolled as far as it goes: 400 pixels hold everything, so not at all.
    g.SetScrollY(50);
    QCOMPARE(g.ScrollY(), 0.0);
    // Below the ruler 70 pixels are left for 120 of rows, so 50 is just the furthest scroll
    // position.
    g.SetSize(1000, 100);
    g.SetScrollY(50);
    QCOMPARE(g.ScrollY(), 50.0);
    // The statement's row moved from 90 up to 40, by the 50 scrolled.
    QCOMPARE(rect(0, 2), QRectF(250, 40, 50, 20));
}

void TimelinePaneTest::rowsAtHeights() {
    CTimelineGeometry g;
    g.SetRowHeight(20);
    g.SetRulerHeight(30);
    // One depth and three: lane 0 has its name row at 30 and its only depth at 50, lane 1 has its
    // name row at 70 and its depths from 90 to 150.
    g.SetLanes({1, 3});
    g.SetSize(1000, 400);
    using Row = CTimelineGeometry::Row;
    // A row owns its top edge but not its bottom edge, so 69.9 is still lane 0 and 70 is lane 1.
    // Depth -1 is the name row; a default Row means the ruler or the space below the last lane.
    const std::pair<double, Row> cases[] = {
        {29.9, Row{}},    {30, Row{0, -1}}, {50, Row{0, 0}},    {69.9, Row{0, 0}},
        {70, Row{1, -1}}, {90, Row{1, 0}},  {149.9, Row{1, 2}}, {150, Row{}},
    };
    for (const auto& [y, row] : cases) {
        const Row at = g.RowAt(y);
        QVERIFY2(
            at == row,
            qPrintable(QStringLiteral("y %1: lane %2 depth %3").arg(y).arg(at.lane).arg(at.depth)));
    }
    // The pair is the first lane in view and the one past the last.
    QCOMPARE(g.LanesInView(), std::make_pair(0, 2));
    g.SetSize(1000, 60);  // 30 pixels of rows: lane 0 only, then lane 1 only
    QCOMPARE(g.LanesInView(), std::make_pair(0, 1));
    // The view now shows 45 to 75 of the rows. Lane 0 ends at 40, so it is out of view.
    g.SetScrollY(45);
    QCOMPARE(g.LanesInView(), std::make_pair(1, 2));
}

void TimelinePaneTest::zoomKeepsTheTimeUnderTheCursor() {
    CTimelineGeometry g;
    g.SetSize(1000, 400);
    g.SetExtent(36'000'000'000, 36'010'000'000);  // ten seconds
    struct Case {
        double x;
        double factor;
    };
    // The zooms build on one another. Their factors multiply to 1000, taking ten seconds down to
    // ten milliseconds, and no step reaches a zoom limit, where the time under the cursor could
    // not be held by the factor asked for.
    for (const Case& c :
         {Case{0, 2}, Case{250, 1.25}, Case{999, 8}, Case{500, 0.5}, Case{10, 100}}) {
        const double before = g.Range().Time(c.x);
        g.ZoomAt(c.x, c.factor);
        // Near 3.6e10 neighbouring doubles are about 8e-6 apart, so a thousandth of a microsecond
        // leaves room for rounding and is still far below a pixel.
        QVERIFY2(std::abs(g.Range().Time(c.x) - before) < 1e-3,
                 qPrintable(QStringLiteral("x %1 factor %2").arg(c.x).arg(c.factor)));
    }
    // The narrowest zoom: a microsecond over a hundred pixels.
    g.ZoomAt(10, 1e6);
    // 1000 pixels at a hundred per microsecond leave ten microseconds.
    QCOMPARE(g.Range().to - g.Range().from, 10.0);
    // The widest: twice the extent, still showing it.
    g.ZoomAt(500, 1e-9);
    QCOMPARE(g.Range().to - g.Range().from, 20'000'000.0);
    QVERIFY(g.Range().from <= 36'000'000'000.0 && g.Range().to >= 36'010'000'000.0);
    // Panning stops with half the view still on the extent.
    g.ShowAll();
    // A positive pan goes towards earlier times. The view is ten seconds wide again, so it stops
    // five seconds before the extent starts.
    g.Pan(1e9);
    QCOMPARE(g.Range().from, 36'000'000'000.0 - 5'000'000.0);
    // Show leaves a twentieth on each side.
    g.Show(36'001'000'000.0, 36'002'000'000.0);
    // The span shown is one second long, so each side gets 50 ms more.
    QCOMPARE(g.Range().from, 36'000'950'000.0);
    QCOMPARE(g.Range().to, 36'002'050'000.0);
}

void TimelinePaneTest::followsTheTreeSelection() {
    Opened t;
    QVERIFY(t.document);
    // Opening a log alone shows nothing: the chart waits for a node to be selected.
    QVERIFY(t.view->Layout().empty());
    QCOMPARE(t.fixture.frame->dockWidgetArea(t.pane), Qt::RightDockWidgetArea);
    QCOMPARE(t.pane->objectName(), QString("TimelinePane"));
    t.Select(0);  // thread 1, the process' second
    QCOMPARE(LaneNames(t.view->Layout()), QStringList({"Thread 1"}));
    QCOMPARE(t.pane->HeaderText(), QString(" Process: 100 Thread: 1"));
    QCOMPARE(t.pane->ShownModel(), t.document->Model().get());
    // The thread's lane: its spans, its mark and its gap.
    const CSpanLane& lane = t.view->Layout().Lanes()[0].Spans();
    QCOMPARE(lane.Spans().size(), std::size_t(4));
    QCOMPARE(lane.Marks().size(), std::size_t(1));
    QCOMPARE(lane.Marks()[0].m_kind, MarkKind::Error);
    QCOMPARE(lane.Gaps().size(), std::size_t(1));
    // From the end of OuterFn to the start of LateFn.
    QCOMPARE(double(lane.Gaps()[0].m_start), kTen + 600'000);
    QCOMPARE(double(lane.Gaps()[0].m_end), kTen + 3'000'000);

    // The same node again keeps the zoom; another node shows everything of it.
    t.view->Geometry().SetRange(kTen + 200'000, kTen + 300'000);
    t.Select(0);
    // Selecting the node that is already selected emits no change, so the panes are also told
    // directly; otherwise the check below would pass without the chart being asked again.
    t.fixture.frame->Panes().UpdatePanes(t.document->Model(),
                                         &t.document->Frame()->ThreadView()->Selected()->m_item);
    QCOMPARE(t.view->Geometry().Range().from, kTen + 200'000);
    t.Select();
    QCOMPARE(t.pane->HeaderText(), QString(" Process: 100"));
    // The process starts with thread 2's OtherFn at 50 ms, while thread 1 alone starts at 100 ms.
    // The two values show that the range was set anew for each node.
    QCOMPARE(t.view->Geometry().Range().from, kTen + 50'000);
    t.Select(0);
    QCOMPARE(t.view->Geometry().Range().from, kTen + 100'000);
    // No node: nothing shown.
    t.document->Frame()->ThreadView()->selectionModel()->clearSelection();
    QVERIFY(t.view->Layout().empty());
    QCOMPARE(t.pane->HeaderText(), QString());
}

void TimelinePaneTest::hitTestingAtSpanEdges() {
    Opened t;
    QVERIFY(t.document);
    t.Select(0);
    t.view->Geometry().SetRange(kTen, kTen + 1'000'000);
    // A reference into the geometry: it follows the later SetRange, whereas the positions computed
    // from it here keep their values.
    const TimelineRange& r = t.view->Geometry().Range();
    // One pixel inside the row, so that rounding at the row's edge cannot decide the test.
    const double y0 = t.view->Geometry().RowTop(0, 0) + 1;
    const double y1 = t.view->Geometry().RowTop(0, 1) + 1;
    const double outerStart = r.X(kTen + 100'000);
    const double outerEnd = r.X(kTen + 600'000);
    const double innerStart = r.X(kTen + 200'000);
    struct Case {
        double x;
        double y;
        int span;  // -1: none
    };
    // A span owns its start but not its end, so two spans that touch never both claim a point. The
    // offsets are a hundredth of a pixel, which works because BlockAt takes fractional points.
    const Case cases[] = {
        {outerStart - 0.01, y0, -1},        {outerStart, y0, int(kOuter)},
        {outerEnd - 0.01, y0, int(kOuter)}, {outerEnd, y0, -1},
        {innerStart, y1, int(kInner)},      {innerStart - 0.01, y1, -1},
        {outerStart, y0 - 2, -1},  // the lane's name row
    };
    for (const Case& c : cases) {
        const auto hit = t.view->BlockAt(QPointF(c.x, c.y));
        QCOMPARE(hit ? int(hit->second.span) : -1, c.span);
    }

    // LateFn's error return is a mark on the name row, five pixels to each side.
    t.view->Geometry().SetRange(kTen + 3'000'000, kTen + 4'000'000);
    // The mark lies where LateFn ends, not where it starts.
    const double error = t.view->Geometry().Range().X(kTen + 3'500'000);
    // Depth -1 asks for the top of the lane's name row.
    const double nameRow = t.view->Geometry().RowTop(0, -1) + 2;
    QVERIFY(t.view->MarkAt(QPointF(error + 5, nameRow)));
    QVERIFY(!t.view->MarkAt(QPointF(error + 5.5, nameRow)));
    QVERIFY(!t.view->MarkAt(QPointF(error, y0)));  // a span's row has no marks
    // The second part of a mark hit is its index in the lane's marks.
    const auto mark = t.view->MarkAt(QPointF(error - 3, nameRow));
    QVERIFY(mark);
    const CSpanLane& lane = t.view->Layout().Lanes()[0].Spans();
    QCOMPARE(MarkToolTip(lane, lane.Marks()[mark->second]),
             QString("Error at 10:00:03.500000\nReturn value is 2 for LateFn. (BSFNLevel = 1)"));
    // A click on it goes to the return.
    QTest::mouseClick(t.view->viewport(), Qt::LeftButton, {}, QPointF(error, nameRow).toPoint());
    // The mark's own entry is expected here, the line that reports the return value, not the entry
    // LateFn's span starts with.
    QCOMPARE(t.DetailCurrent(), &lane.Entry(lane.Marks()[0].m_entry));
}

void TimelinePaneTest::clickGoesToTheEntryAndKeepsTheZoom() {
    Opened t;
    QVERIFY(t.document);
    t.Select();  // the process: a jump stays on it
    t.view->Geometry().SetRange(kTen, kTen + 1'000'000);
    t.view->Geometry().SetScrollY(0);
    // A copy, since the comparison below needs the values from before the click.
    const TimelineRange before = t.view->Geometry().Range();
    QTest::mouseClick(t.view->viewport(), Qt::LeftButton, {}, t.Middle(0, kInner));
    QCOMPARE(t.DetailCurrent(), &t.EntryOf(0, kInner));
    // The entry belongs to thread 1, yet the tree must stay on the process: moving to the thread
    // would drop the second lane and reset the zoom.
    QCOMPARE(t.document->Frame()->ThreadView()->Selected()->As<CProcess>(),
             t.document->Model()->m_processes.front().get());
    QVERIFY(t.view->Selection() == (CTimelineView::Selected{0, kInner}));
    QCOMPARE(t.view->Geometry().Range().from, before.from);
    QCOMPARE(t.view->Geometry().Range().to, before.to);
    QCOMPARE(LaneNames(t.view->Layout()), QStringList({"Thread 1", "Thread 2"}));
    // A click on nothing takes the highlight away and goes nowhere.
    QTest::mouseClick(
        t.view->viewport(), Qt::LeftButton, {},
        QPoint(int(before.X(kTen + 800'000)), int(t.view->Geometry().RowTop(0, 0) + 5)));
    QVERIFY(!t.view->Selection());
    // The detail view keeps the entry from the click before.
    QCOMPARE(t.DetailCurrent(), &t.EntryOf(0, kInner));
    // Shift+Down and Shift+Up go between the process' lanes.
    QTest::keyClick(t.view, Qt::Key_Down, Qt::ShiftModifier);
    // The highlight was just cleared, yet Shift+Down lands on thread 2's first span. Shift+Up then
    // comes back to OuterFn, on depth 0, and not to the InnerFn clicked earlier.
    QVERIFY(t.view->Selection() == (CTimelineView::Selected{1, 0}));
    QTest::keyClick(t.view, Qt::Key_Up, Qt::ShiftModifier);
    QVERIFY(t.view->Selection() == (CTimelineView::Selected{0, kOuter}));
}

void TimelinePaneTest::detailSelectionIsHighlightedAndScrolledIntoView() {
    Opened t;
    QVERIFY(t.document);
    t.Select(0);
    t.view->Geometry().SetRange(kTen, kTen + 1'000'000);
    CDetailView& detail = *t.document->Frame()->DetailView();
    // Goes through the detail view's current index, the way a user's selection there reaches the
    // chart, and not through the view's own ShowEntry.
    const auto show = [&](const CLogDetail& entry) {
        detail.setCurrentIndex(detail.Detail().IndexOf(detail.Detail().Tree().Find(&entry)));
    };
    // A return line is inside the call it ends.
    const CThread& thread = *t.document->Model()->m_processes.front()->m_threads[0];
    // The fifth entry of thread 1 is the line that ends InnerFn.
    show(*thread.m_entries[4]);
    QVERIFY(t.view->Selection() == (CTimelineView::Selected{0, kInner}));
    show(t.EntryOf(0, kStatement));
    QVERIFY(t.view->Selection() == (CTimelineView::Selected{0, kStatement}));
    QCOMPARE(t.view->Geometry().Range().from, kTen);  // in view: nothing moves
    // LateFn lies after the range: the range moves to it, as wide as it was.
    show(t.EntryOf(0, kLate));
    QVERIFY(t.view->Selection() == (CTimelineView::Selected{0, kLate}));
    const TimelineRange& r = t.view->Geometry().Range();
    // The start of LateFn must be inside the range; its end at 3.5 s need not be.
    QVERIFY(r.from <= kTen + 3'000'000 && kTen + 3'000'000 < r.to);
    QCOMPARE(r.to - r.from, 1'000'000.0);
    // An entry of another node's lanes takes the highlight away.
    t.view->ShowEntry(*t.document->Model()->m_processes.front()->m_threads[1]->m_entries[0]);
    QVERIFY(!t.view->Selection());
}

void TimelinePaneTest::emptiedOnCloseAndAnalyze() {
    Opened t;
    QVERIFY(t.document);
    t.Select(0);
    QVERIFY(!t.view->Layout().empty());
    bool analyzed = false;
    // Connected before the call, so the signal is caught however soon it comes. The analysis may
    // end later, hence the wait that keeps the event loop running.
    connect(t.document, &CLogDocument::Analyzed, this, [&analyzed] { analyzed = true; });
    t.document->Analyze();
    QTRY_VERIFY_WITH_TIMEOUT(analyzed, 10000);
    // The lanes refer to entries of the model that the analysis replaces, so they have to go. The
    // node must be selected again to get them back.
    QVERIFY(t.view->Layout().empty());
    QVERIFY(!t.pane->ShownModel());
    QCOMPARE(t.pane->HeaderText(), QString());

    t.Select(0);
    QVERIFY(!t.view->Layout().empty());
    // Another log opened and closed leaves this one on show.
    CLogDocument* other = t.fixture.Open(kTimelineLog);
    QVERIFY(other);
    t.fixture.frame->Router().Close(other);
    QVERIFY(!t.view->Layout().empty());
    t.fixture.frame->Router().Close(t.document);
    QVERIFY(t.view->Layout().empty());
    // The view gives up the model as well as the lanes, so it holds nothing of the closed log.
    QVERIFY(!t.view->Model());
}

namespace {

// The menu's "Export Trace..." with the file the chooser gives, to its end.
void ExportThrough(CTimelinePane* pane, const QString& path, bool succeeds) {
    // Takes the place of the file dialog, which would wait for a user.
    pane->SetTraceFileChooser([path] { return path; });
    std::unique_ptr<QMenu> menu = pane->MenuAt(QPoint(2, 2));
    // The export is expected to be the last action, which the text check confirms. The action
    // belongs to the menu, so `menu` has to live until after the trigger. A failed check in here
    // leaves only this helper; the calling test goes on.
    QAction* trace = menu->actions().back();
    QCOMPARE(trace->text(), QString("Export Trace..."));
    QVERIFY(trace->isEnabled());
    // Set up before the trigger, because the export may finish inside it. Both ways are accepted:
    // done at once, or counted and written while the event loop runs.
    QSignalSpy done(pane, &CTimelinePane::TraceExported);
    trace->trigger();
    if (done.isEmpty()) {
        // The lines are being counted: one export at a time.
        QVERIFY(pane->Exporting());
        QVERIFY(!pane->MenuAt(QPoint(2, 2))->actions().back()->isEnabled());
        QVERIFY(done.wait(10000));
    }
    QCOMPARE(done.size(), 1);
    // The signal carries the target path and whether the export succeeded.
    QCOMPARE(done.front(), QVariantList({path, succeeds}));
    QVERIFY(!pane->Exporting());
}

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

void TimelinePaneTest::jasUserIsOneLane() {
    test::CFrameFixture fixture;
    CLogDocument* document = fixture.Open(test::kJasSample);
    QVERIFY(document);
    CThreadView& tree = *document->Frame()->ThreadView();
    const QModelIndex jde = tree.model()->index(1, 0);  // DEMO, JDE, SYSTEM LEVEL
    tree.selectionModel()->select(jde, QItemSelectionModel::ClearAndSelect);
    CTimelinePane& pane = *fixture.frame->Panes().Timeline();
    QCOMPARE(pane.HeaderText(), QString(" User: JDE"));
    QCOMPARE(LaneNames(pane.View()->Layout()), QStringList({"JDE"}));
    const CTimelineLane& lane = pane.View()->Layout().Lanes()[0];
    // Collected in span order, so the comparison checks the order as well as the names.
    QStringList names;
    for (std::uint32_t s = 0; s < lane.Spans().Spans().size(); ++s)
        names.append(SpanName(lane, s));
    // The names the trace gives the same spans.
    QCOMPARE(names,
             QStringList(
                 {"P4210_W4210A, Event Starts : Post Dialog is Initialized", "SELECT PRODDTA.F0101",
                  "DecimalsTriggerGetbyCOCRCD", "UPDATE PRODDTA.F4211", "INSERT PRODDTA.F42UI11",
                  "DELETE PRODDTA.F42UI11", "On Exit of Grid Record, Row 1 of GC Order Lines"}));
    QCOMPARE(lane.Spans().Marks().size(), std::size_t(1));
    QCOMPARE(lane.Spans().Marks()[0].m_kind, MarkKind::Warning);

    // Its exported trace: the user's own lines of the whole log's trace, as
    // `sondar-cli trace` writes it.
    QTemporaryDir dir;
    const QString path = dir.filePath("jde.json");
    ExportThrough(&pane, path, true);
    QFile whole(SONDAR_GUI_FIXTURES "/../../cli/expected/jas-sample.trace.json");
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QList<QByteArray> wholeLines;
    // The comma after an event depends on whether another follows, and the last event of the part
    // need not be the last of the whole. Both sides are therefore compared without it.
    for (const QByteArray& line : whole.readAll().split('\n'))
        wholeLines.append(line.endsWith(',') ? line.chopped(1) : line);
    int events = 0;
    for (QByteArray line : Contents(path).split('\n')) {
        if (line.endsWith(',')) line.chop(1);
        // Besides the user's own events only the process lines, the opening and closing of the
        // JSON text and the empty piece after the last line break may appear.
        QVERIFY2(line.contains(R"j("tid": 2,)j") || line.contains("process_") ||
                     line.startsWith("{\"traceEvents") || line.startsWith("]") || line.isEmpty(),
                 line.constData());
        // Counters are added up over the lanes exported, so their lines can differ from those of
        // the whole log and are left out of the comparison.
        if (!line.contains(R"j("ph": "C")j"))  // the counters go on the first lane shown
            QVERIFY2(wholeLines.contains(line), line.constData());
        // Only complete events, one per span, are counted: seven, like the names listed above.
        events += line.contains(R"j("ph": "X")j") ? 1 : 0;
    }
    QCOMPARE(events, 7);
}

void TimelinePaneTest::toolTipsSayWhatASpanIs() {
    Opened t;
    QVERIFY(t.document);
    t.Select(0);
    const CTimelineLane& lane = t.view->Layout().Lanes()[0];
    // A block that stands for one span. The last argument is the limit in seconds from which a
    // duration is called long: with 0.4, OuterFn's 0.5 s is long and the statement's 0.05 s is
    // not.
    const auto tip = [&](std::uint32_t span) {
        return BlockToolTip(lane, TimelineBlock{0, 10, span, 1}, 0.4);
    };
    // The counts go all the way down: the statement is inside InnerFn, not directly in OuterFn,
    // and is still counted.
    QCOMPARE(tip(kOuter), QString("BSFN call: OuterFn\nStart: 10:00:00.100000\n"
                                  "Duration: 0.500000 s (long)\n"
                                  "Below it: 1 calls and blocks, 1 statements"));
    QCOMPARE(tip(kStatement),
             QString("SQL statement: SELECT PRODDTA.F0101\nStart: 10:00:00.250000\n"
                     "Duration: 0.050000 s\nSELECT * FROM PRODDTA.F0101 WHERE ( ABAN8 = 1 )"));
    // A block of several spans has no single name, so the tip gives their number and the time they
    // cover.
    QCOMPARE(BlockToolTip(lane, TimelineBlock{0, 1, kOuter, 3}, 1.0),
             QString("3 spans under a pixel\nFrom 10:00:00.100000\nTo 10:00:03.500000\n"
                     "Zoom in to see them"));
    // One day plus 1 h, 2 min, 3 s and 4 microseconds: the clock starts again at midnight and the
    // days are added behind it.
    QCOMPARE(ClockText(86'400'000'000.0 + 3'723'000'004.0), QString("01:02:03.000004 (+1 d)"));
    // Thread 2's statement ends where ClampFn starts, before its end line.
    t.Select(1);
    const CTimelineLane& two = t.view->Layout().Lanes()[0];
    // The statement starts at 1.1 s and is logged until 1.3 s, but ClampFn starts at 1.2 s. The
    // span keeps 0.1 s and the tip still tells the logged 0.2 s.
    QVERIFY(two.Span(1).Clamped());
    QCOMPARE(BlockToolTip(two, TimelineBlock{0, 10, 1, 1}, 1.0),
             QString("SQL statement: SELECT PRODDTA.F4211\nStart: 10:00:01.100000\n"
                     "Duration: 0.100000 s\n"
                     "Clamped: ends where the next span starts (logged 0.200000 s)\n"
                     "SELECT * FROM PRODDTA.F4211 WHERE ( SDDOCO = 1 )"));
}

void TimelinePaneTest::contextMenuCopiesAndFindsCalls() {
    Opened t;
    QVERIFY(t.document);
    t.Select(0);
    t.view->Geometry().SetRange(kTen, kTen + 1'000'000);
    // The menu depends on the point: its first actions are for the span found there.
    std::unique_ptr<QMenu> menu = t.pane->MenuAt(t.Middle(0, kOuter));
    QStringList texts;
    for (QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QString("-") : action->text());
    QCOMPARE(texts, QStringList({"Copy name", "Find calls of this function", "-", "Zoom to span",
                                 "Show everything", "-", "Save as Image...", "Export Trace..."}));
    // Separators count as actions, so the indexes are: 0 copy, 1 find, 3 zoom to span, 4 show
    // everything.
    menu->actions()[0]->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QString("OuterFn"));
    menu->actions()[1]->trigger();
    CFindPane& find = *t.fixture.frame->Panes().Find();
    QCOMPARE(find.Field()->text(), QString("Calling Business function OuterFn "));
    QCOMPARE(find.Hits().rowCount(), 1);
    // "Zoom to span" and "Show everything".
    menu->actions()[3]->trigger();
    // The span is half a second long, so a twentieth of it on each side is 25 ms.
    QCOMPARE(t.view->Geometry().Range().from, kTen + 100'000 - 25'000);
    menu->actions()[4]->trigger();
    // Back to the start of the whole thread, without the margin that a zoom to a span adds.
    QCOMPARE(t.view->Geometry().Range().from, kTen + 100'000);
    // A statement has no function to find.
    t.view->Geometry().SetRange(kTen, kTen + 1'000'000);
    // Replaces the first menu, so actions taken from that one must not be used after this.
    menu = t.pane->MenuAt(t.Middle(0, kStatement));
    QVERIFY(menu->actions()[0]->isEnabled());
    QVERIFY(!menu->actions()[1]->isEnabled());
    // Nothing under the point and nothing selected: nothing to copy or zoom to.
    t.view->Select(std::nullopt, false);
    // Two pixels from the left is before OuterFn's start at 100 ms, on the row of the deepest
    // spans.
    menu = t.pane->MenuAt(QPoint(2, int(t.view->Geometry().RowTop(0, 2) + 5)));
    QVERIFY(!menu->actions()[0]->isEnabled());
    QVERIFY(!menu->actions()[3]->isEnabled());
    // Showing everything needs no span, only a node.
    QVERIFY(menu->actions()[4]->isEnabled());
}

void TimelinePaneTest::keyboardZoomsPansAndWalksSpans() {
    Opened t;
    QVERIFY(t.document);
    t.Select(0);
    // Ctrl+T brings the chart up with the focus from anywhere.
    t.fixture.frame->activateWindow();
    // Shortcuts and keyboard focus work only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(t.fixture.frame.get()));
    t.pane->hide();
    // Sent to the tree while the pane is hidden: the shortcut has to work from another widget,
    // show the pane and give the chart the focus.
    QTest::keyClick(t.document->Frame()->ThreadView(), Qt::Key_T, Qt::ControlModifier);
    QVERIFY(t.pane->isVisible());
    QTRY_VERIFY(t.view->hasFocus());
    CTimelineGeometry& g = t.view->Geometry();
    // The width and the middle time before any key, for comparison with the results of W, A and
    // Home.
    const double all = g.Range().to - g.Range().from;
    const double middle = g.Range().Time(g.Width() / 2);
    QTest::keyClick(t.view, Qt::Key_W);
    // W narrows the range to two thirds around its middle, so the middle time stays where it was.
    QVERIFY(std::abs(g.Range().to - g.Range().from - all / 1.5) < 1e-3);
    QVERIFY(std::abs(g.Range().Time(g.Width() / 2) - middle) < 1e-3);
    const double from = g.Range().from;
    QTest::keyClick(t.view, Qt::Key_A);  // earlier by a fifth of the view
    // The step is a fifth of the narrowed range, not of the whole one.
    QVERIFY(std::abs(g.Range().from - (from - all / 1.5 / 5)) < 1e-3);
    QTest::keyClick(t.view, Qt::Key_Home);
    QVERIFY(std::abs(g.Range().to - g.Range().from - all) < 1e-3);

    // The arrows walk the spans; Enter goes to the selected one's entry.
    const auto selected = [&] { return t.view->Selection() ? int(t.view->Selection()->span) : -1; };
    // With nothing selected yet, the first arrow picks the first span.
    QTest::keyClick(t.view, Qt::Key_Right);
    QCOMPARE(selected(), int(kOuter));
    // Up and Down change the depth; Left and Right stay on it, so Right goes from OuterFn past its
    // contents to LateFn. At either end the key is repeated to show that the selection stays and
    // does not wrap round.
    const std::pair<Qt::Key, int> steps[] = {{Qt::Key_Down, kInner},     {Qt::Key_Down, kStatement},
                                             {Qt::Key_Down, kStatement}, {Qt::Key_Up, kInner},
                                             {Qt::Key_Up, kOuter},       {Qt::Key_Right, kLate},
                                             {Qt::Key_Right, kLate},     {Qt::Key_Left, kOuter}};
    for (const auto& [key, span] : steps) {
        QTest::keyClick(t.view, key);
        QCOMPARE(selected(), span);
    }
    QTest::keyClick(t.view, Qt::Key_Return);
    QCOMPARE(t.DetailCurrent(), &t.EntryOf(0, kOuter));
    // Shift+Down on a thread node has no lane below: the selection stays.
    QTest::keyClick(t.view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(selected(), int(kOuter));
    // Z zooms to the selected span.
    QTest::keyClick(t.view, Qt::Key_Z);
    QCOMPARE(g.Range().from, kTen + 100'000 - 25'000);
    QCOMPARE(g.Range().to, kTen + 600'000 + 25'000);
    // Shift+drag marks a range and says how long it is.
    const TimelineRange r = g.Range();
    const int y = int(g.RowTop(0, 0) + 5);
    QTest::mousePress(t.view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(int(r.X(kTen + 200'000)), y));
    // The press and the move come separately because the mark is made by dragging; both points lie
    // on the same row.
    QTest::mouseMove(t.view->viewport(), QPoint(int(r.X(kTen + 400'000)), y));
    QTest::mouseRelease(t.view->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                        QPoint(int(r.X(kTen + 400'000)), y));
    QVERIFY(t.view->MarkedRange());
    const double marked = t.view->MarkedRange()->second - t.view->MarkedRange()->first;
    // Each end was cut to a whole pixel and so may be off by nearly one. The tolerance is the time
    // two pixels take at this zoom.
    QVERIFY2(std::abs(marked - 200'000) < 2 * (r.to - r.from) / r.width,
             qPrintable(QString::number(marked)));
    QCOMPARE(g.Range().from, r.from);  // a mark is no pan
}

// Thread 2's part of `sondar-cli trace`: its events with the ids and lines
// of the whole trace, and the process' counters over its one lane.
void TimelinePaneTest::exportsTheNodesTrace() {
    Opened t;
    QVERIFY(t.document);
    t.Select(1);
    QTemporaryDir dir;
    const QString path = dir.filePath("thread2.json");
    ExportThrough(t.pane, path, true);
    // A failed export would leave its reason in the notifier, so it is printed here before the
    // contents are compared.
    QVERIFY2(t.fixture.notifier.m_texts.isEmpty(),
             qPrintable(t.fixture.notifier.m_details.join('\n')));
    // Lines, entry numbers and the thread's sort index are those of the whole log and do not start
    // again at zero. The statement shows its clamped duration with the logged one beside it. The
    // counter has one statement in the second from 10:00:01, followed by a zero that brings it
    // down again.
    const QByteArray expected =
        "{\"traceEvents\": [\n"
        R"j(    {"name": "process_name", "cat": "__metadata", "ph": "M", "ts": 0, "pid": 100, "args": {"name": "Process 100"}},)j"
        "\n"
        R"j(    {"name": "process_sort_index", "cat": "__metadata", "ph": "M", "ts": 0, "pid": 100, "args": {"sort_index": 0}},)j"
        "\n"
        R"j(    {"name": "thread_name", "cat": "__metadata", "ph": "M", "ts": 0, "pid": 100, "tid": 2, "args": {"name": "WRK:Starting jdeCallObject"}},)j"
        "\n"
        R"j(    {"name": "thread_sort_index", "cat": "__metadata", "ph": "M", "ts": 0, "pid": 100, "tid": 2, "args": {"sort_index": 1}},)j"
        "\n"
        R"j(    {"name": "OtherFn", "cat": "bsfn", "ph": "X", "ts": 36000050000, "dur": 1000000, "pid": 100, "tid": 2, "args": {"line": 2, "entry": 1, "clock": "10:00:00.050000", "function": "OtherFn", "level": 1, "user": "JDE", "application": "P01012", "version": "ZJDE0001", "returnValue": 0}},)j"
        "\n"
        R"j(    {"name": "SELECT PRODDTA.F4211", "cat": "sql", "ph": "X", "ts": 36001100000, "dur": 100000, "pid": 100, "tid": 2, "args": {"line": 10, "entry": 9, "clock": "10:00:01.100000", "statement": "SELECT * FROM PRODDTA.F4211 WHERE ( SDDOCO = 1 )", "table": "PRODDTA.F4211", "clamped": true, "loggedDur": 200000}},)j"
        "\n"
        R"j(    {"name": "ClampFn", "cat": "bsfn", "ph": "X", "ts": 36001200000, "dur": 200000, "pid": 100, "tid": 2, "args": {"line": 11, "entry": 10, "clock": "10:00:01.200000", "function": "ClampFn", "level": 1, "user": "JDE", "application": "P01012", "version": "ZJDE0001", "returnValue": 0}},)j"
        "\n"
        R"j(    {"name": "SQL statements", "cat": "sql", "ph": "C", "ts": 36001000000, "pid": 100, "tid": 2, "args": {"per second": 1}},)j"
        "\n"
        R"j(    {"name": "SQL statements", "cat": "sql", "ph": "C", "ts": 36002000000, "pid": 100, "tid": 2, "args": {"per second": 0}})j"
        "\n], \"displayTimeUnit\": \"ms\"}\n";
    // Compared byte for byte, so spacing, the order of fields and the last line break count too.
    QCOMPARE(Contents(path), expected);
    // Only the target is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"thread2.json"}));

    // The whole process: both lanes, the first one's events first.
    t.Select();
    // Writes to the path that already exists, so this also covers replacing an earlier export.
    ExportThrough(t.pane, path, true);
    const QByteArray process = Contents(path);
    QVERIFY(process.contains(R"j("name": "OuterFn")j"));
    // LateFn starts about three seconds after OtherFn. Its place ahead of it shows that events are
    // ordered by lane and not by time.
    QVERIFY(process.indexOf(R"j("name": "LateFn")j") < process.indexOf(R"j("name": "OtherFn")j"));

    // Cancelled: nothing is written.
    t.pane->SetTraceFileChooser([] { return QString(); });
    t.pane->MenuAt(QPoint(2, 2))->actions().back()->trigger();
    QCOMPARE(Contents(path), process);
    QVERIFY(t.fixture.notifier.m_texts.isEmpty());
}

// A folder that cannot be written and a read-only file: the message names
// the file and the reason, and nothing is left behind.
void TimelinePaneTest::failedExportLeavesNoFile() {
    Opened t;
    QVERIFY(t.document);
    t.Select(1);
    QTemporaryDir dir;
    // The owner may write any folder as root: /sys is read-only even then.
    QString folder = QStringLiteral("/sys");
    if (::geteuid() != 0) {
        folder = dir.filePath("locked");
        QVERIFY(QDir(dir.path()).mkdir("locked"));
        // Read and execute permission without write: the folder can be entered and listed, but no
        // file can be made in it.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QString locked = folder + "/trace.json";
    ExportThrough(t.pane, locked, false);
    QCOMPARE(t.fixture.notifier.m_texts, QStringList({"The trace could not be exported."}));
    QCOMPARE(t.fixture.notifier.m_details, QStringList({locked + ": Permission denied"}));
    QVERIFY(!QFile::exists(locked));
    if (folder != "/sys") {
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        // The owner's write permission comes back before the temporary directory is cleaned up.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    const QString kept = dir.filePath("kept.json");
    {
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is closed at the end of this block, so the text is on disk before the
        // permissions change and the export runs.
        file.write("old");
    }
    // The folder itself can be written here, so it is the file's own permission that has to stop
    // the export.
    QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner));
    ExportThrough(t.pane, kept, false);
    // One message from the locked folder and one from this file.
    QCOMPARE(t.fixture.notifier.m_details.size(), 2);
    QCOMPARE(t.fixture.notifier.m_details.back(), kept + ": the file is read-only");
    QCOMPARE(Contents(kept), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"kept.json"}));
}

void TimelinePaneTest::savesThePictureAndFollowsTheLook() {
    Opened t;
    QVERIFY(t.document);
    t.Select();
    QTemporaryDir dir;
    const QString path = dir.filePath("timeline.png");
    QVERIFY(t.pane->SaveImage(path));
    const QImage saved(path);
    // The picture is in device pixels: on a screen with a ratio of 2 it is twice as wide and high
    // as the viewport.
    QCOMPARE(saved.size(), t.view->viewport()->size() * t.view->devicePixelRatioF());
    // Something besides the background is drawn.
    const QColor background = TimelineColours::From(t.view->palette()).background;
    bool drawn = false;
    // Samples every third pixel of one row a quarter of the way down, and stops at the first that
    // differs from the background.
    for (int x = 0; x < saved.width() && !drawn; x += 3)
        drawn = saved.pixelColor(x, saved.height() / 4) != background;
    QVERIFY(drawn);
    // Folders that do not exist are not made; the save reports failure.
    QVERIFY(!t.pane->SaveImage(dir.filePath("missing/folder/timeline.png")));

    QPalette dark;
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    QPalette light;
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    const TimelineColours d = TimelineColours::From(dark);
    const TimelineColours l = TimelineColours::From(light);
    // Whether the look is dark is worked out from the palette's colours, so two made-up palettes
    // are enough and the desktop's own setting plays no part.
    QVERIFY(d.dark && !l.dark);
    // The block colours lie on the right side of the text on them.
    for (SpanKind kind : {SpanKind::Call, SpanKind::Sql, SpanKind::Er, SpanKind::Ube}) {
        // A dark look needs blocks darker than their text and a light look the reverse, for each
        // kind of span.
        QVERIFY(d.Of(kind).lightness() < d.TextOn(kind).lightness());
        QVERIFY(l.Of(kind).lightness() > l.TextOn(kind).lightness());
    }
}

void TimelinePaneTest::rulerStepsAdaptToTheZoom() {
    // A label needs 100 pixels: the step is the first of 1, 2, 5 times a power of ten past it.
    const std::pair<double, double> cases[] = {
        {0.01, 1},  {0.011, 2},          {0.04, 5},           {1, 100},
        {1.5, 200}, {10'000, 1'000'000}, {36'000, 5'000'000},
    };
    // For example 0.011 microseconds per pixel over 100 pixels is 1.1, so the step is 2; 36'000
    // gives 3'600'000 and the step 5'000'000. A product that is itself such a step is taken as it
    // is: 0.01 gives exactly 1.
    for (const auto& [perPixel, step] : cases)
        QCOMPARE(RulerStep(perPixel, 100), step);
}

void TimelinePaneTest::lanesThatDoNotFitScroll() {
    Opened t;
    QVERIFY(t.document);
    // A pane outside the frame, so its height is the test's choice and not the dock layout's. It
    // is declared after `t` and so goes before the log it shows.
    CTimelinePane small(nullptr);
    small.resize(500, 140);
    small.show();
    QVERIFY(QTest::qWaitForWindowExposed(&small));
    const CProcess& process = *t.document->Model()->m_processes.front();
    // Called directly, since no tree selection leads to this pane.
    small.Show(t.document->Model(), TreeItem(&process));
    CTimelineView& view = *small.View();
    QScrollBar& bar = *view.verticalScrollBar();
    // The bar appears only once the lanes have been laid out, which may need the event loop.
    QTRY_VERIFY(bar.isVisible());
    // The bar counts whole pixels while the geometry may have fractions; rounding up keeps the end
    // of the last lane within reach.
    QCOMPARE(bar.maximum(), int(std::ceil(view.Geometry().MaxScrollY())));
    QVERIFY(bar.maximum() > 0);
    bar.setValue(bar.maximum());
    QCOMPARE(view.Geometry().ScrollY(), double(bar.maximum()));
    // Showing a span below the view scrolls it in.
    bar.setValue(0);
    // The flag asks for the span to be scrolled into view; the context menu test passes false to
    // change the selection alone.
    view.Select(CTimelineView::Selected{1, 0}, true);
    const double top = view.Geometry().RowTop(1, 0);
    // The whole row must be visible: not under the ruler at the top, nor cut off at the bottom.
    QVERIFY(top >= view.Geometry().RulerHeight());
    QVERIFY(top + view.Geometry().RowHeight() <= view.Geometry().Height());
    // The bar follows a scroll made by the view, as the view followed the bar above.
    QCOMPARE(bar.value(), int(view.Geometry().ScrollY()));
}

// Makes the QApplication that the widgets need before the slots run.
QTEST_MAIN(TimelinePaneTest)
#include "TimelinePaneTest.moc"
