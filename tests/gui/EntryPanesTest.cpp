/*
 * Selects nodes in the thread tree of an open log and compares what the entry list panes and the
 * cache pane then show with fixed text. Opened builds a main frame with the small log and puts a
 * tester on the pane models, Shown changes the selection, and the fills that follow are read back
 * through the models as flat strings. A process node fills the task, error, gap and cache panes,
 * while a thread node fills just the tasks and errors, so the order of selections matters within a
 * test. The last two tests do without Opened: one builds a frame with cache analysis off, the
 * other a cache pane on its own.
 */
#include "PaneTestSupport.h"
#include "TestSupport.h"

#include "documents/LogDocument.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "model/CallTree.h"
#include "model/LogModel.h"
#include "models/DetailModel.h"
#include "panes/CachePane.h"
#include "panes/ErrorPane.h"
#include "panes/LongTasksPane.h"
#include "panes/PaneSet.h"
#include "panes/TimingGapsPane.h"
#include "resources/ImageStrips.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <memory>
#include <vector>

using namespace sondar;
using namespace sondar::gui;
using test::Cells;
using test::ClickHeader;
using test::Column;
using test::Headers;

namespace {

// The expected rows, counts and row numbers below are tied to this log. Its tree has process 100
// in row 0, with thread 1 first, and process 200 in row 1, with thread 3 first.
const QString kPanesLog = QStringLiteral(SONDAR_GUI_FIXTURES "/panes-kernel.log");

const QString kSlowCall = QStringLiteral(
    "Calling Business function SlowFn from Level 1 for JDE. Application Name [P01012], Version "
    "[ZJDE0001] (BSFNLevel = 1)");
const QString kSelect = QStringLiteral("SELECT * FROM PRODDTA.F0101 WHERE ( ABAN8 = 1 )");
// The accented letter lies outside ASCII, so comparing this message also checks how the text is
// decoded on its way from the log to the cell.
const QString kClose = QStringLiteral("Entering JDB_CloseTable( Table = \"F0101\", caf\u00e9 )");

// Checks every model the pane set shows while a test runs.
struct Testers {
    // Attached before the tests select anything, so each later fill, sort and clear runs under the
    // testers. In QtTest mode a broken model rule fails the running test.
    explicit Testers(CPaneSet& panes) {
        // The element type is spelled out because the cache model and the entry models are
        // different classes, from which no common pointer type would be deduced.
        for (QAbstractItemModel* model : std::initializer_list<QAbstractItemModel*>{
                 panes.LongTasks()->Entries(), panes.Errors()->Entries(),
                 panes.TimingGaps()->Entries(), panes.Cache()->Caches()})
            all.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
    }
    // Held by pointer, since a QObject can be neither copied nor moved into a vector.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> all;
};

// Stands in for a user picking nodes in a document's thread tree. It keeps references to that tree
// and its model, so it must not outlive the document; the selection itself stays in the view when
// a temporary Shown is gone.
class Shown {
public:
    explicit Shown(CLogDocument& document)
        : m_tree(*document.Frame()->ThreadView()), m_model(*m_tree.model()) {}
    // A process node by row, or its thread by row.
    void Select(int process, int thread = -1) {
        // Without a thread the node is the process itself. Select(1, 0) takes top row 1, process
        // 200, and then its first child, thread 3.
        QModelIndex node = m_model.index(process, 0);
        if (thread >= 0) node = m_model.index(thread, 0, node);
        // ClearAndSelect drops the earlier node, so one node is selected at a time. The selection
        // model's select leaves the current index alone, so the panes have to follow the
        // selection.
        m_tree.selectionModel()->select(
            node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    void SelectNothing() { m_tree.selectionModel()->clearSelection(); }

private:
    QTreeView& m_tree;
    const QAbstractItemModel& m_model;
};

// Flattens the two levels of the tree: a cache stands at the margin and its operations follow,
// indented by two blanks. One cache with two operations gives three lines.
QStringList CacheTree(const CCacheModel& model) {
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex cache = model.index(row, 0);
        lines.append(cache.data().toString());
        for (int child = 0; child < model.rowCount(cache); ++child)
            lines.append(QStringLiteral("  ") + model.index(child, 0, cache).data().toString());
    }
    return lines;
}

// QIcon has no comparison, so both sides are turned into images, which compare by their pixels.
bool SameImage(const QVariant& icon, int stripIndex) {
    return icon.value<QIcon>().pixmap(kImageSize).toImage() ==
           StripImage(Strip::Cache, stripIndex).toImage();
}

// The entry the detail view has as its current node, or null.
const CLogDetail* DetailCurrent(CLogDocument& document) {
    // Looks for the node whose index is the current one and returns its entry. Callers compare the
    // address, so two entries with equal text still count as different.
    CDetailView& detail = *document.Frame()->DetailView();
    const CCallTree& tree = detail.Detail().Tree();
    for (std::uint32_t node = 0; node < tree.size(); ++node)
        if (detail.Detail().IndexOf(node) == detail.currentIndex()) return tree.Entry(node);
    return nullptr;
}

// Emits the view's signal itself, which needs no visible pane and no mouse position. The expanding
// that QTreeView does on a real double click takes no part, so what follows is the work of the
// connected slots.
void DoubleClick(CResultPane& pane, const QModelIndex& index) {
    emit pane.Content()->doubleClicked(index);
}

// The main frame with the small log open and every pane model checked.
struct Opened {
    // The log is opened first and the testers come last. Tests check document before they use it.
    Opened() : document(fixture.Open(kPanesLog)), panes(fixture.frame->Panes()), testers(panes) {}
    // Must stay the first member: the others are set up from it, and in the reverse order of
    // destruction the testers go before the frame that owns the models they watch.
    test::CFrameFixture fixture;
    CLogDocument* document;
    CPaneSet& panes;
    Testers testers;
};

}  // namespace

// Each slot builds its own frame or pane, so a selection or sort made in one test does not reach
// the next.
class EntryPanesTest : public QObject {
    Q_OBJECT
private slots:
    void threadFillsLongTasksAndErrors();
    void processFillsCachesAndGaps();
    void selectionRules();
    void jasUserColumnAndSorting();
    void sortingBothWays();
    void doubleClickGoesToEntry();
    void cacheAnalysisOffLeavesTreeEmpty();
    void missingCacheIconsAreReported();
};

void EntryPanesTest::threadFillsLongTasksAndErrors() {
    Opened opened;
    // QVERIFY leaves the test function when it fails, so the lines below do not run with a null
    // document.
    QVERIFY(opened.document);
    CLogDocument* document = opened.document;
    CPaneSet& panes = opened.panes;
    Shown(*document).Select(0, 0);

    // The longest task first, though the BSFN call was listed before the statement.
    QCOMPARE(Cells(*panes.LongTasks()->Entries()),
             QStringList({"100/1|SQL|3.100000|" + kSelect, "100/1|BSFN|2.500000|" + kSlowCall}));
    QTreeView& tasks = *panes.LongTasks()->Content();
    // The indicator has to agree with the order of the rows: column 2 is the duration, and 3.1
    // stands above 2.5.
    QCOMPARE(tasks.header()->sortIndicatorSection(), 2);
    QCOMPARE(tasks.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // The last error of the list on top.
    QCOMPARE(Cells(*panes.Errors()->Entries()),
             QStringList({"100/1|BSFN Warning|Return value is 1 for WarnFn. (BSFNLevel = 1)",
                          "100/1|ERROR|JDB9900401 - Failed to initialize db request",
                          "100/1|BSFN Error|Return value is 2 for SlowFn. (BSFNLevel = 1)"}));
    QCOMPARE(Headers(*panes.LongTasks()->Entries()),
             QStringList({"Process/Thread", "Task Type", "Duration", "Message"}));
    QCOMPARE(Headers(*panes.Errors()->Entries()),
             QStringList({"Process/Thread", "Error Type", "Message"}));
    // The gap list has its titles already, though selecting a thread does not fill it.
    QCOMPARE(Headers(*panes.TimingGaps()->Entries()),
             QStringList({"Process/Thread", "Time Stamp", "Gap Duration", "Message"}));
    // Fitted after the fill: never below the first width, as wide as the title
    // needs (the messages are longer than a column may grow), the last to the edge.
    const int widths[] = {100, 70, 100};
    // Three of the four columns are checked. The message column stretches to the edge of the view,
    // so its width follows the window and the limit of 360 does not apply to it.
    for (int column = 0; column < 3; ++column) {
        QVERIFY(tasks.columnWidth(column) >= widths[column]);
        QVERIFY(tasks.columnWidth(column) >= tasks.header()->sectionSizeHint(column));
        QVERIFY(tasks.columnWidth(column) <= 360);
    }
    QVERIFY(tasks.header()->stretchLastSection());
    QCOMPARE(panes.LongTasks()->HeaderText(), QStringLiteral(" Process: 100 Thread: 1"));
    QCOMPARE(panes.Errors()->HeaderText(), QStringLiteral(" Process: 100 Thread: 1"));
    // The gaps are those of the whole document, so this pane has no line that names one process or
    // thread.
    QVERIFY(!panes.TimingGaps()->HasHeader());
    // The raw sort key of a duration is its number.
    QCOMPARE(panes.LongTasks()->Entries()->index(1, 2).data(CListModel::kSortRole).toDouble(),
             double(2.5f));
    // No long task on the other thread: empty, the titles as they were.
    Shown(*document).Select(0, 1);
    // A thread with nothing to list must still clear the rows of the thread shown before it.
    QCOMPARE(panes.LongTasks()->Entries()->rowCount(), 0);
    QCOMPARE(panes.Errors()->Entries()->rowCount(), 0);
    QCOMPARE(Headers(*panes.LongTasks()->Entries()).front(), QStringLiteral("Process/Thread"));
}

// A process node fills all four panes, but with different reach: caches, tasks and errors are
// those of the process, while the gaps include one of 200/3 although process 100 is selected.
void EntryPanesTest::processFillsCachesAndGaps() {
    Opened opened;
    QVERIFY(opened.document);
    CLogDocument* document = opened.document;
    CPaneSet& panes = opened.panes;
    Shown(*document).Select(0);

    // Every gap of the document, the latest on top; the time keeps its four blanks.
    QCOMPARE(Cells(*panes.TimingGaps()->Entries()),
             QStringList({"100/1|11:00:00.000000    |3593.900146|" + kClose,
                          "200/3|10:15:05.000000    |5.000000|Entering JDB_FreeEnv",
                          "100/1|10:00:00.000000    |10.000000|Entering JDB_OpenTable( Table = "
                          "F0101)"}));
    const CCacheModel& caches = *panes.Cache()->Caches();
    // The cache line joins name, handle and instance; the operations stand below it in the order
    // of the log.
    QCOMPARE(CacheTree(caches), QStringList({"OrderCache Handle:[0000A1B0] Instance:[OrderCache_1]",
                                             "  10:30:00.000100    Cache Init (New)",
                                             "  10:30:00.000300    Cache Add"}));
    const QModelIndex cache = caches.index(0, 0);
    // Picture 0 of the strip marks the cache itself, picture 4 the "Cache Init (New)" line and
    // picture 1 the "Cache Add" line.
    QVERIFY(SameImage(cache.data(Qt::DecorationRole), 0));
    QVERIFY(SameImage(caches.index(0, 0, cache).data(Qt::DecorationRole), 4));
    QVERIFY(SameImage(caches.index(1, 0, cache).data(Qt::DecorationRole), 1));
    // A filled tree starts collapsed.
    QVERIFY(!panes.Cache()->Content()->isExpanded(cache));
    QCOMPARE(panes.Cache()->HeaderText(), QStringLiteral(" Process: 100"));
    // The process' lists hold all its threads'.
    QCOMPARE(panes.LongTasks()->Entries()->rowCount(), 2);
    // Thread 1 alone has these three as well, for the rest of process 100 adds none.
    QCOMPARE(panes.Errors()->Entries()->rowCount(), 3);
}

// Pins down which selection touches which pane. A process node refills caches and gaps, a thread
// node leaves both as they are, and an empty selection clears all four panes.
void EntryPanesTest::selectionRules() {
    Opened opened;
    QVERIFY(opened.document);
    CLogDocument* document = opened.document;
    CPaneSet& panes = opened.panes;
    Shown shown(*document);
    shown.Select(0);
    // A sort the user made survives thread nodes: the list is not filled again.
    panes.TimingGaps()->Content()->sortByColumn(2, Qt::AscendingOrder);
    // By rising duration the gaps are 5, 10 and 3593.9 seconds, with the 11:00:00 gap last. A
    // plain fill puts that gap first, so an unwanted refill would show as a different order.
    const QStringList sortedGaps = Cells(*panes.TimingGaps()->Entries());

    shown.Select(1, 0);  // a thread of the other process
    QCOMPARE(Cells(*panes.TimingGaps()->Entries()), sortedGaps);
    // The cache and its two operations are still those of process 100, and so is the header, while
    // the task and error panes have moved on to thread 200/3.
    QCOMPARE(CacheTree(*panes.Cache()->Caches()).size(), 3);
    QCOMPARE(panes.Cache()->HeaderText(), QStringLiteral(" Process: 100"));
    QCOMPARE(panes.Errors()->HeaderText(), QStringLiteral(" Process: 200 Thread: 3"));
    QCOMPARE(panes.LongTasks()->Entries()->rowCount(), 0);

    shown.Select(1);  // the process node fills the caches (none) and the gaps again, still sorted
    QCOMPARE(panes.Cache()->Caches()->rowCount(), 0);
    // The refill keeps the chosen sort: rising duration gives 5 seconds at 10:15:05, 10 at
    // 10:00:00 and 3593.9 at 11:00:00.
    QCOMPARE(Column(*panes.TimingGaps()->Entries(), 1),
             QStringList({"10:15:05.000000    ", "10:00:00.000000    ", "11:00:00.000000    "}));

    // Puts rows into the panes again, caches included, so that the zero counts below come from the
    // clearing.
    shown.Select(0);
    shown.SelectNothing();
    QCOMPARE(panes.TimingGaps()->Entries()->rowCount(), 0);
    QCOMPARE(panes.Cache()->Caches()->rowCount(), 0);
    QCOMPARE(panes.LongTasks()->Entries()->rowCount(), 0);
    QCOMPARE(panes.Errors()->Entries()->rowCount(), 0);
    QCOMPARE(panes.Cache()->HeaderText(), QString());
    QCOMPARE(panes.Errors()->HeaderText(), QString());
}

void EntryPanesTest::jasUserColumnAndSorting() {
    Opened opened;
    CLogDocument* kernel = opened.document;
    QVERIFY(kernel);
    CPaneSet& panes = opened.panes;
    Shown(*kernel).Select(0);
    // There has to be a cache in the pane before the switch, or its being empty afterwards would
    // prove nothing.
    QCOMPARE(panes.Cache()->Caches()->rowCount(), 1);

    CLogDocument* jas = opened.fixture.Open(test::kJasSample);
    QVERIFY(jas);
    const CLogModel& model = jas->Doc().Model();
    // Checked first because at() throws when the key is missing.
    QVERIFY(model.m_jasUsers.count("DEMO"));
    // Found through the user object, since the row of a user depends on the log. Shown goes by row
    // and is of no use here.
    const QModelIndex demo =
        jas->Frame()->ThreadView()->Tree().IndexOf(model.m_jasUsers.at("DEMO").get());
    jas->Frame()->ThreadView()->selectionModel()->select(
        demo, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    // A JAS user empties the caches, and the source column names users.
    QCOMPARE(panes.Cache()->Caches()->rowCount(), 0);
    QCOMPARE(panes.Cache()->HeaderText(), QStringLiteral(" User: DEMO"));
    for (CEntryListPane* pane : std::initializer_list<CEntryListPane*>{
             panes.LongTasks(), panes.Errors(), panes.TimingGaps()})
        QCOMPARE(Headers(*pane->Entries()).front(), QStringLiteral("User"));
    // With no rows the loop below would pass without checking anything.
    QVERIFY(panes.Errors()->Entries()->rowCount() > 0);
    for (const QString& user : Column(*panes.Errors()->Entries(), 0))
        QCOMPARE(user, QStringLiteral("DEMO"));
    CEntryRowsModel& gaps = *panes.TimingGaps()->Entries();
    // The gaps are again those of the whole document, not just those of the selected user.
    QCOMPARE(gaps.rowCount(), int(model.m_timingGaps.size()));
    QVERIFY(gaps.rowCount() >= 2);
    gaps.sort(0, Qt::AscendingOrder);
    QStringList users = Column(gaps, 0);
    QStringList sorted = users;
    // Spells out the order expected of the model: text ignoring case, so "bob" would come before
    // "DEMO", which a plain comparison puts first.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QCOMPARE(users, sorted);
}

// Sorts by real clicks on the header. The first click on a column sorts upwards and the second
// turns the order round.
void EntryPanesTest::sortingBothWays() {
    Opened opened;
    QVERIFY(opened.document);
    CLogDocument* document = opened.document;
    CPaneSet& panes = opened.panes;
    Shown(*document).Select(0);
    CTimingGapsPane& pane = *panes.TimingGaps();
    // The clicks need a pane that is in front and on screen, hence the wait for its window before
    // the first one.
    pane.show();
    pane.raise();
    QVERIFY(QTest::qWaitForWindowExposed(pane.Content()));
    QTreeView& view = *pane.Content();
    const CEntryRowsModel& gaps = *pane.Entries();

    // Numeric order puts 5 before 10. As text, "10.000000" and "3593.900146" would both come
    // before "5.000000".
    ClickHeader(view, 2);  // Gap Duration, numeric
    QCOMPARE(Column(gaps, 2), QStringList({"5.000000", "10.000000", "3593.900146"}));
    ClickHeader(view, 2);
    QCOMPARE(Column(gaps, 2), QStringList({"3593.900146", "10.000000", "5.000000"}));
    QCOMPARE(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // A column clicked for the first time starts upwards, although the column before it was left
    // descending.
    ClickHeader(view, 3);  // Message, text ignoring case
    QCOMPARE(Column(gaps, 3), QStringList({kClose, "Entering JDB_FreeEnv",
                                           "Entering JDB_OpenTable( Table = F0101)"}));
    ClickHeader(view, 3);
    QCOMPARE(Column(gaps, 3), QStringList({"Entering JDB_OpenTable( Table = F0101)",
                                           "Entering JDB_FreeEnv", kClose}));
    // The times all have the same width, so their order as text is their order in time.
    ClickHeader(view, 1);  // the time, as text
    QCOMPARE(Column(gaps, 1).front(), QStringLiteral("10:00:00.000000    "));
    ClickHeader(view, 0);
    QCOMPARE(Column(gaps, 0), QStringList({"100/1", "100/1", "200/3"}));
    // Equal sources keep their order both ways: descending is ascending reversed.
    const QStringList up = Column(gaps, 1);
    ClickHeader(view, 0);
    QCOMPARE(Column(gaps, 0), QStringList({"200/3", "100/1", "100/1"}));
    // Compares rows 1 and 2 going down with rows 0 and 1 going up: the two 100/1 rows keep the
    // same order between them, and just the 200/3 row has changed places.
    QCOMPARE(Column(gaps, 1).mid(1), up.mid(0, 2));
}

void EntryPanesTest::doubleClickGoesToEntry() {
    Opened opened;
    QVERIFY(opened.document);
    CLogDocument* document = opened.document;
    CPaneSet& panes = opened.panes;
    Shown shown(*document);
    CThreadView& tree = *document->Frame()->ThreadView();
    CDetailView& detail = *document->Frame()->DetailView();

    // A gap of thread 100/1 while a thread of process 200 is shown: its thread
    // is selected, then the entry, and the detail view takes the focus.
    shown.Select(0);
    // Selecting a thread leaves the gap list alone, so its first row still belongs to process 100
    // while the tree is on process 200.
    shown.Select(1, 0);
    const CLogDetail* gap = panes.TimingGaps()->Entries()->RecordAt(0).m_entry;
    QCOMPARE(gap->m_pid, 100u);
    // The jumps in this test start from columns 3, 2 and 0, so the column that is hit makes no
    // difference.
    DoubleClick(*panes.TimingGaps(), panes.TimingGaps()->Entries()->index(0, 3));
    const CThread* thread = document->Doc().Model().m_processes[0]->m_threads[0].get();
    QCOMPARE(tree.Selected()->As<CThread>(), thread);
    QCOMPARE(DetailCurrent(*document), gap);
    // Asks the window which child would hold the focus, which has an answer even when the window
    // is not the active one.
    QCOMPARE(detail.window()->focusWidget(), &detail);

    // An error of the shown thread.
    const CLogDetail* error = panes.Errors()->Entries()->RecordAt(1).m_entry;
    // The jump above selected thread 100/1, so the error list is now that thread's, and row 1 is
    // its ERROR line between the two BSFN rows.
    QCOMPARE(error->m_kind, EntryKind::ErrorCode);
    DoubleClick(*panes.Errors(), panes.Errors()->Entries()->index(1, 2));
    QCOMPARE(DetailCurrent(*document), error);

    // From the long tasks.
    const CLogDetail* call = panes.LongTasks()->Entries()->RecordAt(1).m_entry;
    // The temporary string lives until the comparison is done, which is as long as the view on it
    // is needed.
    QCOMPARE(call->m_message.view(), std::string_view(kSlowCall.toStdString()));
    DoubleClick(*panes.LongTasks(), panes.LongTasks()->Entries()->index(1, 0));
    QCOMPARE(DetailCurrent(*document), call);

    // From a process node the selection stays, and the entry is found among all threads.
    shown.Select(0);
    const CLogDetail* last = panes.TimingGaps()->Entries()->RecordAt(2).m_entry;
    DoubleClick(*panes.TimingGaps(), panes.TimingGaps()->Entries()->index(2, 0));
    // As gives null for a node of another type, so this holds just as long as the process node is
    // still selected.
    QVERIFY(tree.Selected()->As<CProcess>());
    QCOMPARE(DetailCurrent(*document), last);

    // A cache operation goes to its API-call line; the cache node itself does nothing.
    const CCacheModel& caches = *panes.Cache()->Caches();
    const QModelIndex cache = caches.index(0, 0);
    DoubleClick(*panes.Cache(), caches.index(1, 0, cache));
    const CLogDetail* add = DetailCurrent(*document);
    QVERIFY(add);
    // The first 19 characters are enough to tell the entry of the add call.
    QCOMPARE(add->m_message.view().substr(0, 19), std::string_view("Entering jdeCacheAd"));
    DoubleClick(*panes.Cache(), cache);
    // Double-clicking the cache node leaves the detail view on the entry it had.
    QCOMPARE(DetailCurrent(*document), add);
    QVERIFY(!panes.Cache()->Content()->isExpanded(cache));
}

// Builds its own frame, because the setting has to be changed before the program settings and the
// frame are made from it.
void EntryPanesTest::cacheAnalysisOffLeavesTreeEmpty() {
    test::CTempSettings temp;
    auto store = temp.Store();
    CSondarSettings settings = store->LoadSettings();
    settings.m_analysis.m_cacheAnalysis = false;
    CProgramSettings program(settings);
    CMainFrame frame(*store, program);
    test::CRecordingNotifier notifier;
    frame.SetNotifier(&notifier);
    frame.show();
    // Empty until the open reports back, so the wait can tell "not finished" from "finished but
    // not shown".
    std::optional<bool> shown;
    frame.Router().Open(kPanesLog, [&shown](OpenOutcome o) { shown = o == OpenOutcome::Shown; });
    QVERIFY(QTest::qWaitFor([&shown] { return shown.has_value(); }, 10000) && *shown);
    CLogDocument& document = *frame.Router().Active();
    // Both process nodes are tried, though just process 100 has a cache when the analysis is on.
    for (int process = 0; process < 2; ++process) {
        Shown(document).Select(process);
        QCOMPARE(frame.Panes().Cache()->Caches()->rowCount(), 0);
    }
    // The gaps do not depend on the cache analysis, and they also show that the log was really
    // loaded and the selection took effect.
    QCOMPARE(frame.Panes().TimingGaps()->Entries()->rowCount(), 3);
}

void EntryPanesTest::missingCacheIconsAreReported() {
    test::CRecordingNotifier notifier;
    // The function argument supplies the pictures. Picture 5 comes back null while the others are
    // real, so a single missing picture is enough for the message.
    CCachePane pane(QFont(), notifier, nullptr,
                    [](int i) { return i == 5 ? QPixmap() : StripImage(Strip::Cache, i); });
    QCOMPARE(notifier.m_texts, QStringList{"Failed to load cacheicons bmp"});
    auto analysis = std::make_shared<CCacheAnalysis>();
    CLogDetail entry;
    analysis->m_caches.push_back(std::make_unique<CCacheAnalysis::CCache>());
    // Handle and instance are left unset, which is why the line below has two empty pairs of
    // brackets.
    analysis->m_caches[0]->m_name = "C";
    analysis->m_caches[0]->m_operations.push_back({&entry, "00:00:01.000000    Cache Add", 3, 1});
    // Attached before Fill, so that the fill itself is checked too.
    QAbstractItemModelTester tester(pane.Caches(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    pane.Fill(analysis);
    // The tree works without pictures.
    QCOMPARE(CacheTree(*pane.Caches()),
             QStringList({"C Handle:[] Instance:[]", "  00:00:01.000000    Cache Add"}));
    // Just picture 5 is missing, yet the cache node, which normally carries picture 0, has no icon
    // either: the pictures are used all together or not at all.
    QVERIFY(pane.Caches()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
}

QTEST_MAIN(EntryPanesTest)
#include "EntryPanesTest.moc"
