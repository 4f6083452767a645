// Moving between documents and entries: one Close closes one document of
// either kind, a jump from a pane reaches its entry and leaves the panes as
// the user arranged them, and the panes never show another log's rows.

#include "PaneTestSupport.h"
#include "TestSupport.h"

#include "app/Commands.h"
#include "cache/CacheFrame.h"
#include "cache/CacheRecordsModel.h"
#include "documents/DocumentArea.h"
#include "documents/LogDocument.h"
#include "frame/CacheBrowsers.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "model/CallTree.h"
#include "model/LogModel.h"
#include "models/CacheModel.h"
#include "models/DetailModel.h"
#include "models/FindModel.h"
#include "panes/CachePane.h"
#include "panes/ErrorPane.h"
#include "panes/FindPane.h"
#include "panes/LongTasksPane.h"
#include "panes/PaneSet.h"
#include "panes/TimingGapsPane.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"
#include "views/ViewSetup.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <vector>

using namespace sondar;
using namespace sondar::gui;
using test::Cells;
using test::ClickHeader;

namespace {

// SONDAR_GUI_FIXTURES has to expand to a string literal, because it is joined to the file name at
// compile time. The tests below depend on this log's content: row positions, process numbers,
// counts and function names all come from it.
const QString kPanesLog = QStringLiteral(SONDAR_GUI_FIXTURES "/panes-kernel.log");

// Both numbers are row positions in the tree, not process or thread ids: (0, 1) is the second
// thread under the first process. A negative `thread` gives the process node itself.
QModelIndex TreeNode(CLogDocument& document, int process, int thread = -1) {
    const CThreadTreeModel& tree = document.Frame()->ThreadView()->Tree();
    const QModelIndex node = tree.index(process, 0);
    return thread < 0 ? node : tree.index(thread, 0, node);
}

// ClearAndSelect leaves exactly one node selected, which SelectedLabel() needs. The panes follow
// this selection, so choosing a different node is how a test makes them refill. Only the selection
// changes here; select() does not move the tree's current index.
void Select(CLogDocument& document, int process, int thread = -1) {
    document.Frame()->ThreadView()->selectionModel()->select(
        TreeNode(document, process, thread),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// With no node or several selected the result is empty, so a comparison with a label fails instead
// of passing on one of several.
QString SelectedLabel(CLogDocument& document) {
    const QModelIndexList rows = document.Frame()->ThreadView()->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.front().data().toString() : QString();
}

// The entry the detail view has as its current node, or null.
const CLogDetail* DetailCurrent(CLogDocument& document) {
    CDetailView& detail = *document.Frame()->DetailView();
    const CCallTree& tree = detail.Detail().Tree();
    // The search runs from node to index: each node's index is compared with the view's current
    // one, and the first match gives the entry. If no node matches, the loop ends and the result
    // is null.
    for (std::uint32_t node = 0; node < tree.size(); ++node)
        if (detail.Detail().IndexOf(node) == detail.currentIndex()) return tree.Entry(node);
    return nullptr;
}

// Tests identity, not equal content: the slot at the entry's own m_index must hold this very
// pointer. An entry of another log fails even if its index is in range there. Null gives false,
// and the bound is checked before the slot is read.
bool Holds(const CLogModel& model, const CLogDetail* entry) {
    return entry && entry->m_index < model.m_entries.size() &&
           model.m_entries[entry->m_index] == entry;
}

// Every row of an entry list belongs to the model.
bool RowsOf(const CEntryRowsModel& rows, const CLogModel& model) {
    // A list without rows passes, so where rows are expected the caller has to check the row count
    // as well.
    for (int row = 0; row < rows.rowCount(); ++row)
        if (!Holds(model, rows.RecordAt(row).m_entry)) return false;
    return true;
}

// The model has two levels: caches at the top and their operations as children. Only the
// operations carry entries, so a cache without operations passes, and so does an empty model.
bool CachesOf(const CCacheModel& caches, const CLogModel& model) {
    for (int row = 0; row < caches.rowCount(); ++row) {
        const QModelIndex cache = caches.index(row, 0);
        for (int child = 0; child < caches.rowCount(cache); ++child)
            if (!Holds(model, caches.OperationAt(caches.index(child, 0, cache))->m_entry))
                return false;
    }
    return true;
}

// Gives -1 both for no selected row and for several, so comparing with a real row number also
// proves that it is the only one.
int SelectedRow(const QTreeView& view) {
    const QModelIndexList rows = view.selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.front().row() : -1;
}

// The row of an entry list whose message contains `text`.
int RowWith(const CEntryRowsModel& rows, const QString& text) {
    // The message is the last column, whatever the number of columns in the list. The match is
    // case sensitive and the first row from the top wins, so the result depends on the current
    // sort order; -1 means no match.
    for (int row = 0; row < rows.rowCount(); ++row)
        if (rows.Text(row, rows.columnCount() - 1).contains(text)) return row;
    return -1;
}

// Emits the signal directly instead of sending mouse events, so the row need not be visible. The
// row is made current and selected first, as the click of a real double click would do, because
// the tests later check which row is selected. `index` must come from the view's own model.
void DoubleClick(QTreeView& view, const QModelIndex& index) {
    view.selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit view.doubleClicked(index);
}

// A browser on a cache of process 4242, confirmed at once.
struct Browsers {
    // The services hold plain pointers to the fixture's notifier and to this object's loader, so
    // the fixture has to be created first and outlive this object.
    explicit Browsers(test::CFrameFixture& f) {
        services.m_notifier = &f.notifier;
        services.m_loader = &loader;
        // Takes the place of asking the user for a structure. It defines one member, nCount, and
        // returns true for confirmed; that single member is why the browser has one record column
        // in closeActsOnOneDocument().
        services.m_define = [](QWidget*, const QString&, const QString&, CCacheDS& structure) {
            structure.ParseStructure(u"typedef struct { int nCount; } T");
            return true;
        };
        browsers = std::make_unique<CCacheBrowsers>(*f.frame, services);
    }
    CCacheDoc* Open() {
        return browsers->BrowseData(4242, "0x0000A1B0", "OrderCache", "OrderCache_1");
    }
    // Declared ahead of `browsers`, so it is destroyed after it: members go in reverse order, and
    // the browsers were built on services that point to this loader.
    test::CFakeLoader loader;
    CacheServices services;
    std::unique_ptr<CCacheBrowsers> browsers;
};

}  // namespace

class NavigationTest : public QObject {
    Q_OBJECT
private slots:
    void closeActsOnOneDocument();
    void jumpsKeepSortSelectionAndExpansion();
    void jumpToAnotherProcessSelectsItsThread();
    void threadNodeAfterSwitchShowsTheFrontLog();
};

void NavigationTest::closeActsOnOneDocument() {
    // Both orders are needed because the document opened last is the one in front. With true the
    // first Close hits the browser, with false the log. The fixture is created inside the loop, so
    // the second pass starts with an empty frame.
    for (const bool logFirst : {true, false}) {
        test::CFrameFixture f;
        Browsers browsers(f);
        CLogDocument* log = nullptr;
        CCacheDoc* browser = nullptr;
        if (logFirst) {
            QVERIFY((log = f.Open(kPanesLog)));
            QVERIFY((browser = browsers.Open()));
        } else {
            QVERIFY((browser = browsers.Open()));
            QVERIFY((log = f.Open(kPanesLog)));
        }
        QCOMPARE(f.frame->Documents().DocumentCount(), 2);
        // The browser's first fetch has no agent here and says so; what
        // matters below is that closing says nothing.
        f.notifier.m_texts.clear();
        // The later one is in front and goes; the other stays, now in front.
        f.frame->Action(ID_FILE_CLOSE)->trigger();
        QCOMPARE(f.frame->Documents().DocumentCount(), 1);
        // With the log opened first, the browser has gone and the log is active again; in the
        // other order the log has gone and the browser is active. Checking the kind as well shows
        // that the frame follows the change from one type of document to the other.
        if (logFirst) {
            QVERIFY(browsers.browsers->Documents().empty());
            QCOMPARE(f.frame->Router().Active(), log);
            QCOMPARE(f.frame->ActiveDocumentKind(), DocumentKind::Log);
        } else {
            QVERIFY(f.frame->Router().Documents().empty());
            QCOMPARE(browsers.browsers->Active(), browser);
            QCOMPARE(browser->Records().columnCount(), 1);  // its structure is kept
            QCOMPARE(f.frame->ActiveDocumentKind(), DocumentKind::Cache);
        }
        f.frame->Action(ID_FILE_CLOSE)->trigger();
        QCOMPARE(f.frame->Documents().DocumentCount(), 0);
        QCOMPARE(f.frame->ActiveDocumentKind(), DocumentKind::None);
        // The texts were cleared after opening, so this covers both closes.
        QVERIFY(f.notifier.m_texts.isEmpty());
    }
}

void NavigationTest::jumpsKeepSortSelectionAndExpansion() {
    test::CFrameFixture f;
    CLogDocument* document = f.Open(kPanesLog);
    QVERIFY(document);
    CPaneSet& panes = f.frame->Panes();
    // The testers stay attached for the whole test and check the models' signals and indexes at
    // each change, including the refill at the end. In QtTest mode a broken model rule counts as a
    // test failure.
    QAbstractItemModelTester tasksTester(panes.LongTasks()->Entries(),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester cacheTester(panes.Cache()->Caches(),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    Select(*document, 0);  // process 100

    // The user's arrangement: Long Tasks by message, Errors by type, the
    // gaps by duration, the cache open.
    QTreeView& tasks = *panes.LongTasks()->Content();
    QTreeView& errors = *panes.Errors()->Content();
    QTreeView& gaps = *panes.TimingGaps()->Content();
    QTreeView& caches = *panes.Cache()->Content();
    tasks.sortByColumn(3, Qt::AscendingOrder);
    errors.sortByColumn(1, Qt::DescendingOrder);
    gaps.sortByColumn(2, Qt::AscendingOrder);
    // A plain index, not a persistent one: it holds only as long as the cache model is not
    // refilled. The jumps below must leave that model alone, so `cache` and the child index taken
    // from it can be used throughout the loop.
    const QModelIndex cache = caches.model()->index(0, 0);
    caches.expand(cache);
    // Taken after sorting, so the comparison covers the order of the rows as well as their text.
    const QStringList arranged[] = {Cells(*tasks.model()), Cells(*errors.model()),
                                    Cells(*gaps.model())};

    // A failing check returns from this lambda only; the test is marked as failed but goes on.
    // `after` names the step in the message. The label is cut to 13 characters, the length of
    // "Process - 100", to ignore what follows the number.
    auto kept = [&](const char* after) {
        QVERIFY2(Cells(*tasks.model()) == arranged[0], after);
        QVERIFY2(Cells(*errors.model()) == arranged[1], after);
        QVERIFY2(Cells(*gaps.model()) == arranged[2], after);
        QVERIFY2(caches.isExpanded(cache), after);
        QVERIFY2(tasks.header()->sortIndicatorSection() == 3, after);
        QCOMPARE(SelectedLabel(*document).left(13), QStringLiteral("Process - 100"));
    };
    struct Jump {
        QTreeView* view;
        QModelIndex row;
    };
    // The rows are positions in the sorted lists, so this has to come after the sorting. The gap
    // is found by its text, and the last jump starts from the second operation of the opened
    // cache.
    const std::vector<Jump> jumps{
        {&tasks, tasks.model()->index(1, 0)},
        {&errors, errors.model()->index(2, 0)},
        {&gaps, gaps.model()->index(RowWith(*panes.TimingGaps()->Entries(), "F0101)"), 0)},
        {&caches, caches.model()->index(1, 0, cache)},
    };
    for (const Jump& jump : jumps) {
        DoubleClick(*jump.view, jump.row);
        kept("a jump");
        QCOMPARE(SelectedRow(*jump.view), jump.row.row());
        QVERIFY(DetailCurrent(*document));
        // A widget can have the focus only while its window is active. Where the test window is
        // not activated, the second condition lets the check pass instead of failing for a reason
        // outside the jump.
        QVERIFY(document->Frame()->DetailView()->hasFocus() ||
                !document->Frame()->DetailView()->isActiveWindow());
    }
    // Two more jumps, from the gaps and the cache, have happened since these rows were selected.
    // Each list keeps its own selection when the jump comes from another one.
    QCOMPARE(SelectedRow(tasks), 1);
    QCOMPARE(SelectedRow(errors), 2);
    // The document in front, activated again: nothing moves.
    f.frame->Documents().Activate(document->Frame());
    kept("activating the active document");
    QCOMPARE(SelectedRow(tasks), 1);

    // A new node refills the lists it owns, in the order chosen for them.
    Select(*document, 0, 0);  // thread 100/1
    QCOMPARE(tasks.header()->sortIndicatorSection(), 3);
    // The list now has other rows, so the old text cannot be compared. Two rows in ascending order
    // show that the sort by message was applied to the new content; the size check comes first
    // because a failure there returns before the rows are indexed.
    const QStringList messages = test::Column(*tasks.model(), 3);
    QCOMPARE(messages.size(), 2);
    QVERIFY(messages[0] < messages[1]);
    QCOMPARE(Cells(*gaps.model()), arranged[2]);  // a thread leaves the gaps alone
}

void NavigationTest::jumpToAnotherProcessSelectsItsThread() {
    test::CFrameFixture f;
    CLogDocument* document = f.Open(kPanesLog);
    QVERIFY(document);
    CPaneSet& panes = f.frame->Panes();
    const CLogModel& model = document->Doc().Model();

    // From the gaps of the document, with process 100 selected, to 200/3.
    Select(*document, 0);
    QTreeView& gaps = *panes.TimingGaps()->Content();
    const int row = RowWith(*panes.TimingGaps()->Entries(), "JDB_FreeEnv");
    QVERIFY(row >= 0);
    // The entry is taken before the jump, so the later comparison does not depend on what the pane
    // lists once the selection has moved.
    const CLogDetail* gap = panes.TimingGaps()->Entries()->RecordAt(row).m_entry;
    DoubleClick(gaps, gaps.model()->index(row, 0));
    // The 12 characters include the space and bracket after the number, so a thread such as 30
    // would not match.
    QCOMPARE(SelectedLabel(*document).left(12), QStringLiteral("Thread - 3 ("));
    QCOMPARE(DetailCurrent(*document), gap);

    // From a Find hit of process 100, with process 200 selected.
    Select(*document, 1);
    CFindPane& find = *panes.Find();
    find.Field()->setText(QStringLiteral("jdb_closetable"));
    find.FindAction()->trigger();
    // Exactly one hit, so row 0 and Hit(0) below can only mean the same entry.
    QCOMPARE(find.Hits().rowCount(), 1);
    DoubleClick(*find.Results(), find.Hits().index(0, 0));
    QCOMPARE(SelectedLabel(*document).left(12), QStringLiteral("Thread - 1 ("));
    QCOMPARE(DetailCurrent(*document), find.Hits().Hit(0));
    QVERIFY(Holds(model, DetailCurrent(*document)));

    // A hit of the selected process itself keeps the process on show.
    Select(*document, 0);
    // The same hit as before, with a different result: with process 200 selected it moved the
    // selection to thread 1, but with its own process selected the node stays and only the detail
    // view's current entry changes.
    DoubleClick(*find.Results(), find.Hits().index(0, 0));
    QCOMPARE(SelectedLabel(*document).left(13), QStringLiteral("Process - 100"));
    QCOMPARE(DetailCurrent(*document), find.Hits().Hit(0));
}

void NavigationTest::threadNodeAfterSwitchShowsTheFrontLog() {
    test::CFrameFixture f;
    CLogDocument* panesLog = f.Open(kPanesLog);
    QVERIFY(panesLog);
    CPaneSet& panes = f.frame->Panes();
    Select(*panesLog, 0);  // process 100: its cache and the document's three gaps
    // These counts show that the panes are filled before the switch. Without them, the checks
    // after it could pass on panes that never had rows of the first log to lose.
    QCOMPARE(panes.Cache()->Caches()->rowCount(), 1);
    QCOMPARE(panes.TimingGaps()->Entries()->rowCount(), 3);

    CLogDocument* sample = f.Open(test::kKernelSample);
    QVERIFY(sample);
    Select(*sample, 0, 0);  // a thread first: nothing of the other log may stay
    const CLogModel& front = sample->Doc().Model();
    // Checked by identity, so a row left from the first log fails even if its text also occurs in
    // this one.
    QVERIFY(RowsOf(*panes.TimingGaps()->Entries(), front));
    QVERIFY(CachesOf(*panes.Cache()->Caches(), front));
    QCOMPARE(panes.TimingGaps()->Entries()->rowCount(), int(front.m_timingGaps.size()));
    const QString pid = QString::number(front.m_processes[0]->m_pid);
    // A thread is selected, yet the cache pane names the process that owns it.
    QCOMPARE(panes.Cache()->HeaderText(), " Process: " + pid);

    // Back to the first log, now with a thread of process 200 selected there.
    f.frame->Documents().Activate(panesLog->Frame());
    QVERIFY(RowsOf(*panes.TimingGaps()->Entries(), panesLog->Doc().Model()));
    // Row 0 under process 200 is thread 3, as the header at the end shows. Leaving the log and
    // coming back must restore the panes for this thread, not for process 100, which was selected
    // here earlier.
    Select(*panesLog, 1, 0);
    f.frame->Documents().Activate(sample->Frame());
    f.frame->Documents().Activate(panesLog->Frame());
    QVERIFY(RowsOf(*panes.TimingGaps()->Entries(), panesLog->Doc().Model()));
    // Process 100 had the same three gaps: the gap list covers the document, while the cache list
    // follows the selected process.
    QCOMPARE(panes.TimingGaps()->Entries()->rowCount(), 3);
    QCOMPARE(panes.Cache()->Caches()->rowCount(), 0);  // process 200 has none
    QCOMPARE(panes.Cache()->HeaderText(), QStringLiteral(" Process: 200"));
    QCOMPARE(panes.Errors()->HeaderText(), QStringLiteral(" Process: 200 Thread: 3"));
}

QTEST_MAIN(NavigationTest)
#include "NavigationTest.moc"
