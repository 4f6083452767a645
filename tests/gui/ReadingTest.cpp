// What makes a log readable without dragging splitters: tab titles by file
// name, a thread tree as wide as its labels, fitted columns, tool tips on cut
// cells, a detail view that scrolls sideways, and Find that counts, marks and
// steps through its hits.

#include "TestSupport.h"

#include "documents/DocumentArea.h"
#include "documents/LogDocument.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "model/CallTree.h"
#include "model/LogModel.h"
#include "models/DetailModel.h"
#include "models/FindModel.h"
#include "panes/FindPane.h"
#include "panes/LongTasksPane.h"
#include "panes/PaneSet.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"
#include "widgets/CutTextTips.h"
#include "widgets/MatchDelegate.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

using namespace sondar;
using namespace sondar::gui;

namespace {

// Most tests here open a log in a full frame, act through the selection, the splitter, actions or
// key presses, and then read back what the widgets show. Tests that depend on geometry start from
// a frame of fixed size and wait until the windows are visible, because widths settle only then.
// The Find tests go from the search field through its action to the list of hits, and from a hit
// on to the current entry of the detail view. Only the matching of text inside a cell is tested
// without a frame, from a table of cases.
const QString kPanesLog = QStringLiteral(SONDAR_GUI_FIXTURES "/panes-kernel.log");

// The node must come from the model of this document's own thread view, since a selection model
// accepts only indexes of its own model.
void Select(CLogDocument& document, const QModelIndex& node) {
    document.Frame()->ThreadView()->selectionModel()->select(
        node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Every node of the thread tree whose label the tree cuts.
int CutLabels(const CThreadView& tree) {
    // Walks the two levels, processes and their threads, and adds 1 for each cut label. Two
    // processes with three threads each could give at most 2 + 6 = 8.
    int cut = 0;
    const QAbstractItemModel& model = *tree.model();
    for (int process = 0; process < model.rowCount(); ++process) {
        const QModelIndex node = model.index(process, 0);
        cut += IsTextCut(tree, node);
        for (int thread = 0; thread < model.rowCount(node); ++thread)
            cut += IsTextCut(tree, model.index(thread, 0, node));
    }
    return cut;
}

// Goes from the current row to its tree node and from there to the log entry. The pointer is
// returned so that callers can check for the same entry as a hit, not just one with equal text.
const CLogDetail* DetailCurrent(CLogDocument& document) {
    const CDetailView& detail = *document.Frame()->DetailView();
    return detail.Detail().Tree().Entry(detail.Detail().NodeOf(detail.currentIndex()));
}

// The fixture member is built before the constructor's body runs, so the frame exists when it is
// resized.
struct Wide {
    Wide() {
        f.frame->resize(1500, 900);
        // Lets waiting events run, so that the frame is laid out before a test opens a log.
        QTest::qWait(0);
    }
    test::CFrameFixture f;
};

}  // namespace

class ReadingTest : public QObject {
    Q_OBJECT
private slots:
    void tabTitlesKeepTheFileName();
    void threadTreeFitsItsLabelsAndRemembersTheUsersWidth();
    void cutCellsAndTheDetailViewScroll();
    void findCountsItsHits();
    // QtTest pairs the function ending in _data with the test of the same name and calls it first
    // to get the rows. It is not run as a test itself.
    void matchesOfTheSearch_data();
    void matchesOfTheSearch();
    void keysReachTheFieldAndStepThroughHits();
};

// The tab shows the bare file name, while its tool tip and the window title carry the full path.
// Selecting a process adds the same suffix to all three.
void ReadingTest::tabTitlesKeepTheFileName() {
    test::CFrameFixture f;
    CLogDocument* document = f.Open(test::kKernelSample);
    QVERIFY(document);
    QTabWidget& tabs = *f.frame->Documents().Group(0);
    QCOMPARE(tabs.tabText(0), QStringLiteral("kernel-sample.log"));
    QCOMPARE(tabs.tabToolTip(0), test::kKernelSample);
    QCOMPARE(tabs.elideMode(), Qt::ElideMiddle);

    // Selecting the first process is what changes the titles. They are compared at once, so they
    // must follow the selection without a round of the event loop.
    Select(*document, document->Frame()->ThreadView()->Tree().index(0, 0));
    QCOMPARE(tabs.tabText(0), QStringLiteral("kernel-sample.log - Process: 4576"));
    QCOMPARE(tabs.tabToolTip(0), test::kKernelSample + " - Process: 4576");
    QCOMPARE(f.frame->windowTitle(), test::kKernelSample + " - Process: 4576 - Sondar");
}

// The first log gets a fitted width and the second takes over the width the user set.
void ReadingTest::threadTreeFitsItsLabelsAndRemembersTheUsersWidth() {
    Wide wide;
    test::CFrameFixture& f = wide.f;
    CLogDocument* first = f.Open(kPanesLog);
    QVERIFY(first);
    CChildFrame& frame = *first->Frame();
    // The frame has to be visible before its splitter and labels are measured.
    QTRY_VERIFY(frame.isVisible());
    // Every label whole, the durations included, and no more than a third.
    QCOMPARE(CutLabels(*frame.ThreadView()), 0);
    // With a frame 1500 wide the tree may take from 200 to 500.
    QVERIFY(frame.ThreadTreeWidth() >= 200);
    QVERIFY(frame.ThreadTreeWidth() <= f.frame->width() / 3);

    // The user narrows it: the labels are cut, say so, and the next log opens as narrow.
    frame.setSizes({90, frame.width() - 90});
    // QSplitter sends this signal when a handle is dragged, not when sizes are set by code. The
    // test sends it by hand, with position 90 and handle 1, so the frame learns of a width chosen
    // by the user.
    emit frame.splitterMoved(90, 1);
    QVERIFY(CutLabels(*frame.ThreadView()) > 0);
    CLogDocument* second = f.Open(test::kKernelSample);
    QVERIFY(second);
    QTRY_VERIFY(second->Frame()->isVisible());
    // The second tree opens at 90, below the 200 that fitting gave the first at least: a
    // remembered width takes precedence over the fitted one.
    QCOMPARE(second->Frame()->ThreadTreeWidth(), 90);
    QCOMPARE(f.frame->ThreadTreeWidth(), 90);
}

void ReadingTest::cutCellsAndTheDetailViewScroll() {
    Wide wide;
    test::CFrameFixture& f = wide.f;
    CLogDocument* document = f.Open(kPanesLog);
    QVERIFY(document);
    const CThreadTreeModel& tree = document->Frame()->ThreadView()->Tree();
    Select(*document, tree.index(0, 0, tree.index(0, 0)));  // thread 100/1

    // The long tasks: a short source cell is whole, the long call message is cut
    // at a narrow pane and then offers its tool tip.
    CLongTasksPane& tasks = *f.frame->Panes().LongTasks();
    // A floating pane can be given a size of its own, here 400 wide, which the layout of docked
    // panes would otherwise decide.
    tasks.setFloating(true);
    tasks.resize(400, 200);
    tasks.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tasks));
    QTreeView& list = *tasks.Content();
    QVERIFY(!IsTextCut(list, list.model()->index(0, 0)));
    QVERIFY(IsTextCut(list, list.model()->index(1, 3)));

    // A label longer than the view scrolls sideways instead of being cut.
    CDetailView& detail = *document->Frame()->DetailView();
    CChildFrame& window = *document->Frame();
    window.setSizes({window.width() - 300, 300});
    // Narrowing the detail view to about 300 takes effect with the next layout, so the scroll
    // range is waited for.
    QTRY_VERIFY(detail.horizontalScrollBar()->maximum() > 0);
    // The column is wider than the visible area, and that is what gives the bar its range.
    QVERIFY(detail.columnWidth(0) > detail.viewport()->width());
    const QModelIndex call = detail.model()->index(2, 0);
    QVERIFY(call.data().toString().contains("SlowFn"));
    detail.horizontalScrollBar()->setValue(detail.horizontalScrollBar()->maximum());
    QCOMPARE(detail.horizontalScrollBar()->value(), detail.horizontalScrollBar()->maximum());
}

// The count is empty before any search and after the log has gone. "No hits" is shown only when a
// search ran and found nothing.
void ReadingTest::findCountsItsHits() {
    test::CFrameFixture f;
    CLogDocument* document = f.Open(kPanesLog);
    QVERIFY(document);
    CFindPane& find = *f.frame->Panes().Find();
    QCOMPARE(find.CountText(), QString());
    const std::pair<const char*, const char*> searches[] = {
        {"return value", "2 hits"}, {"JDB_FreeEnv", "1 hit"}, {"no such text", "No hits"}};
    for (const auto& [text, count] : searches) {
        find.Field()->setText(QString::fromLatin1(text));
        // The search is done when trigger returns, so the count is compared without waiting.
        find.FindAction()->trigger();
        QCOMPARE(find.CountText(), QString::fromLatin1(count));
        // The label is found by its object name and must show the same text as the pane reports.
        QCOMPARE(find.findChild<QLabel*>("FindCount")->text(), QString::fromLatin1(count));
    }
    // The hits go with their document, and so does the count.
    find.Field()->setText(QStringLiteral("return value"));
    // The loop ended on a search without hits. Searching again fills the list, so that finding it
    // empty after the close proves something.
    find.FindAction()->trigger();
    f.frame->Router().Close(document);
    QCOMPARE(find.Hits().rowCount(), 0);
    QCOMPARE(find.CountText(), QString());
}

void ReadingTest::matchesOfTheSearch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("match");
    QTest::addColumn<QList<int>>("starts");
    // The second match starts at 12: seven letters, a blank, three letters and another blank come
    // before it.
    QTest::newRow("case ignored, each one") << "Fetched the FETCHED"
                                            << "fetched" << QList<int>{0, 12};
    QTest::newRow("none") << "Entering JDB_FreeEnv"
                          << "select" << QList<int>{};
    // After the match at 0 the search goes on at 2, behind it, so the result is 0 and 2 and not 0,
    // 1, 2.
    QTest::newRow("no overlaps") << "aaaa"
                                 << "aa" << QList<int>{0, 2};
    // An empty string would match at every position, so it has to be treated as no search at all.
    QTest::newRow("empty search marks nothing") << "anything"
                                                << "" << QList<int>{};
}

void ReadingTest::matchesOfTheSearch() {
    QFETCH(QString, text);
    QFETCH(QString, match);
    QFETCH(QList<int>, starts);
    QList<int> found;
    for (const auto& [start, length] : CMatchDelegate::Occurrences(text, match)) {
        QCOMPARE(length, int(match.size()));
        found.append(start);
    }
    // Where no match is expected the loop body must not run, so this comparison is the one that
    // catches stray matches.
    QCOMPARE(found, starts);
}

void ReadingTest::keysReachTheFieldAndStepThroughHits() {
    test::CFrameFixture f;
    CLogDocument* document = f.Open(kPanesLog);
    QVERIFY(document);
    // Shortcuts and keyboard focus work only in the active window, so the test waits for
    // activation before it sends keys.
    QApplication::setActiveWindow(f.frame.get());
    QVERIFY(QTest::qWaitForWindowActive(f.frame.get()));
    CFindPane& find = *f.frame->Panes().Find();

    // Focus starts in the thread tree, so finding it in the field afterwards is the work of
    // Ctrl+F.
    document->Frame()->ThreadView()->setFocus();
    QTest::keyClick(f.frame.get(), Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::focusWidget(), find.Field());

    find.Field()->setText(QStringLiteral("entering"));
    find.FindAction()->trigger();
    // With more than two hits, stepping to the second does not reach the end of the list.
    QVERIFY(find.Hits().rowCount() > 2);
    // F3 from no current hit: the first; again: the second; Shift+F3 back.
    QTest::keyClick(f.frame.get(), Qt::Key_F3);
    QCOMPARE(DetailCurrent(*document), find.Hits().Hit(0));
    QTest::keyClick(f.frame.get(), Qt::Key_F3);
    QCOMPARE(DetailCurrent(*document), find.Hits().Hit(1));
    QCOMPARE(find.Results()->currentIndex().row(), 1);
    // The key goes to the widget that has the focus at this moment, because stepping must work
    // from there too and not only when the frame gets the key.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(DetailCurrent(*document), find.Hits().Hit(0));
    // Nothing before the first: it stays, and the status bar says why.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3, Qt::ShiftModifier);
    // Stepping back from the first hit does not wrap round to the last one.
    QCOMPARE(find.Results()->currentIndex().row(), 0);
    QCOMPARE(f.frame->statusBar()->currentMessage(), QStringLiteral("No earlier hit"));
}

// Supplies main with an application object and runs the slots. The moc file is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(ReadingTest)
#include "ReadingTest.moc"
