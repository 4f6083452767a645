/*
 * Checks what the detail tree, the raw data pane and the clipboard show for a selected process or
 * thread of a log. A selection in the thread tree refills the detail model, and the current row of
 * the detail view then decides the raw text and what CopyParms copies. initTestCase opens one
 * sample log, and the tests after it share that frame and document. The selection outlasts a test,
 * so each test on the shared document first selects the node it needs. The last test opens a small
 * fixture in a frame of its own.
 */
#include "TestSupport.h"

#include "documents/LogDocument.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "model/LogModel.h"
#include "models/DetailModel.h"
#include "panes/PaneSet.h"
#include "panes/RawDataPane.h"
#include "resources/ImageStrips.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QTest>

using namespace sondar;
using namespace sondar::gui;
using test::kJasSample;
using test::kKernelSample;

class DetailViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void threadShowsItsNestedCalls();
    void processShowsEveryThreadPrefixed();
    void rawDataFollowsTheSelection();
    void copyParms();
    void errorBelowAndUbeLines();
    // Destroys the frame while the settings store and the notifier it was given still exist.
    void cleanupTestCase() { m_frame.reset(); }

private:
    QModelIndex Find(const QString& labelStart, const QModelIndex& parent = {}) const;
    void SelectTreeNode(const QModelIndex& index);

    // The order matters: members are destroyed from the bottom up, so the store goes before the
    // temporary settings it came from.
    std::unique_ptr<test::CTempSettings> m_temp;
    std::unique_ptr<CSettingsStore> m_store;
    test::CRecordingNotifier m_notifier;
    std::unique_ptr<CMainFrame> m_frame;
    // Borrowed from the frame's router and not deleted here; it is null until initTestCase has
    // opened the log.
    CLogDocument* m_document = nullptr;
};

namespace {

// One line per node: two spaces for each level, the node's mark in square brackets, then its
// label. "    [4] PARMS IN" is thus a node with mark 4 on the third level.
QStringList Printed(const QAbstractItemModel& model) {
    return test::PrintedTree(model);
}

}  // namespace

void DetailViewTest::initTestCase() {
    InitResources();
    m_temp = std::make_unique<test::CTempSettings>();
    m_store = m_temp->Store();
    m_frame = test::MakeFrame(*m_store);
    // Set before the log is opened, so that messages are recorded.
    m_frame->SetNotifier(&m_notifier);
    m_frame->show();
    bool shown = false;
    // Opening reports its outcome through the callback, possibly after Open has returned. The wait
    // below keeps events running for up to ten seconds until the log is shown.
    m_frame->Router().Open(kKernelSample,
                           [&shown](OpenOutcome o) { shown = o == OpenOutcome::Shown; });
    QTRY_VERIFY_WITH_TIMEOUT(shown, 10000);
    // Taken after the wait, because the log is the active document only once it has been shown.
    m_document = m_frame->Router().Active();
}

// The detail view follows the selection and not the current row of the tree. ClearAndSelect leaves
// exactly one node selected, whatever an earlier test had chosen.
void DetailViewTest::SelectTreeNode(const QModelIndex& index) {
    m_document->Frame()->ThreadView()->selectionModel()->select(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Searches depth first and from the top: a node is tested before its children, and its children
// before its next sibling. Where labels repeat, as "PARMS IN" does, the first one shown in the
// tree is found. The result is an invalid index if nothing matches.
QModelIndex DetailViewTest::Find(const QString& labelStart, const QModelIndex& parent) const {
    const CDetailModel& detail = m_document->Frame()->DetailView()->Detail();
    for (int row = 0; row < detail.rowCount(parent); ++row) {
        const QModelIndex index = detail.index(row, 0, parent);
        if (index.data().toString().startsWith(labelStart)) return index;
        // A match found further down is passed straight up and ends the search at every level.
        if (QModelIndex below = Find(labelStart, index); below.isValid()) return below;
    }
    return {};
}

// Pins down nesting, labels and marks for one thread. The number in parentheses is the time a call
// took: F4211FSBeginDoc starts at 16:36:42.513000 and took 1.357000, which gives 16:36:43.870000,
// the time of its return line.
void DetailViewTest::threadShowsItsNestedCalls() {
    CThreadTreeModel& tree = m_document->Frame()->ThreadView()->Tree();
    SelectTreeNode(tree.index(0, 0, tree.index(0, 0)));  // the first thread of the first process
    CDetailModel& detail = m_document->Frame()->DetailView()->Detail();
    // Attached to the model after the selection has filled it; it walks the tree and fails the
    // test if parents, rows or indexes disagree.
    QAbstractItemModelTester tester(&detail,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Event-rule blocks, calls nested in calls with their parameter groups, the
    // statements inside them, and the marks: a call that returned 1 while one
    // nested in it returned 2 carries the warning with the stop badge (11).
    const QStringList expected{
        "[6] 16:36:42.512004    Form:  W4210A - Post Button Clicked",
        "  [6] 16:36:42.512110    On Line 3 - If VA frm_cOrderType is equal to \"SO\"",
        "    [11] 16:36:42.513000    (1.357000) Calling Business function F4211FSBeginDoc from "
        "Level 1 for JDE. Application Name [P4210], Version [ZJDE0001] (BSFNLevel = 1)",
        "      [4] PARMS IN",
        "        [4] IN->[  1] mnCMJobNumber                    [0]",
        "        [4] IN->[  2] cCMDocAction                     [A]",
        "        [4] IN->[  3] szCMComputerID                   [DEPTPC042]",
        "      [2] 16:36:42.513400    (0.013400) Calling Business function GetNextUniqueKeyID from "
        "F4211FSBeginDoc for JDE. Application Name [P4210], Version [ZJDE0001] (BSFNLevel = 2)",
        "        [4] PARMS IN",
        "          [4] IN->[  1] szObjectName                     [F4211]",
        "        [3] 16:36:42.514500    (0.005600) SELECT UKUKID FROM PRODDTA.F00022 WHERE ( "
        "UKOBNM = 'F4211' ) FOR UPDATE",
        "        [3] 16:36:42.520900    (0.005400) UPDATE PRODDTA.F00022 SET UKUKID = 1042 WHERE ( "
        "UKOBNM = 'F4211' )",
        "        [5] PARMS OUT",
        "          [5] OUT->[  1] szObjectName                    [F4211]",
        "          [5] OUT->[  2] mnUniqueKeyID                   [1042]",
        "        [2] 16:36:42.526800    Return value is 0 for GetNextUniqueKeyID. (BSFNLevel = 2)",
        "      [0] 16:36:42.527000    (1.335700) Calling Business function F4211FSEditLine from "
        "F4211FSBeginDoc for JDE. Application Name [P4210], Version [ZJDE0001] (BSFNLevel = 2)",
        "        [4] PARMS IN",
        "          [4] IN->[  1] mnCMJobNumber                    [1042]",
        "          [4] IN->[  2] szItemNo                         [TEST_LXQ301]",
        "        [2] 16:36:42.527300    (1.334600) Calling Business function GetUDC from "
        "F4211FSEditLine for JDE. Application Name [P4210], Version [ZJDE0001] (BSFNLevel = 3)",
        "          [4] PARMS IN",
        "            [4] IN->[  1] szSystemCode                     [49]",
        "            [4] IN->[  2] szRecordTypeCode                 [SD]",
        "          [3] 16:36:42.528000    (1.333250) SELECT  *  FROM PRODCTL.F0005  WHERE  ( DRSY "
        "= '49' AND DRRT = 'SD' AND DRKY = '      SOS' )",
        "          [3] 16:36:43.861250    Exiting DBPerformRequest with Success",
        "          [5] PARMS OUT",
        "            [5] OUT->[  1] szDescription001               [Standard Order Status]",
        "          [2] 16:36:43.861900    Return value is 0 for GetUDC. (BSFNLevel = 3)",
        "        [0] 16:36:43.862300    ERROR INFO JDEERR - ID= 28, Error= 018A - "
        "..\\..\\Common\\jdekrnl\\runtime\\RTK_DDVL.C, Line= 544",
        "        [0] 16:36:43.862500    JDB9900401 - Failed to initialize db request",
        "        [0] 16:36:43.862700    Return value is 2 for F4211FSEditLine. (BSFNLevel = 2)",
        "      [3] 16:36:43.863000    (0.006400) INSERT INTO PRODDTA.F4211 (SDKCOO, SDDOCO, "
        "SDDCTO, SDLNID) VALUES ('00001', 1042, 'SO', 1000)",
        "      [5] PARMS OUT",
        "        [5] OUT->[  1] mnCMJobNumber                   [1042]",
        "      [1] 16:36:43.870000    Return value is 1 for F4211FSBeginDoc. (BSFNLevel = 1)"};
    // Compares just the beginning of the tree, as many lines as are expected. What the thread
    // logged after that is not checked here.
    QCOMPARE(Printed(detail).mid(0, int(expected.size())), expected);
}

// With a whole process selected, the lines of its threads share one tree, so each label starts
// with its thread id in parentheses.
void DetailViewTest::processShowsEveryThreadPrefixed() {
    CThreadTreeModel& tree = m_document->Frame()->ThreadView()->Tree();
    SelectTreeNode(tree.index(0, 0));
    CDetailModel& detail = m_document->Frame()->DetailView()->Detail();
    QAbstractItemModelTester tester(&detail,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    const CProcess& process = *m_document->Doc().Model().m_processes[0];
    QSet<QString> prefixes;
    for (const QString& line : Printed(detail)) {
        // Drops the indentation and the mark up to the first space, so "  [3] (12) text" becomes
        // "(12) text".
        const QString label = line.trimmed().section(' ', 1);
        // Group nodes stand for no line of the log and have no thread id. Everything else needs
        // the prefix, parameter lines included.
        if (label == "PARMS IN" || label == "PARMS OUT" || label == "UBE") continue;
        const QRegularExpressionMatch prefix = QRegularExpression(R"(^\(\d+\))").match(label);
        QVERIFY2(prefix.hasMatch(), qPrintable(label));
        prefixes.insert(prefix.captured());
    }
    QSet<QString> threads;
    for (const auto& thread : process.m_threads)
        threads.insert(QStringLiteral("(%1)").arg(thread->m_tid));
    // Equal sets show two things: no thread of the process is missing from the tree, and no prefix
    // names a thread outside it.
    QCOMPARE(prefixes, threads);
}

void DetailViewTest::rawDataFollowsTheSelection() {
    CThreadTreeModel& tree = m_document->Frame()->ThreadView()->Tree();
    SelectTreeNode(tree.index(0, 0, tree.index(0, 0)));
    CDetailView& view = *m_document->Frame()->DetailView();
    CRawDataPane& raw = *m_frame->Panes().RawData();

    // The pane gets the bare statement, without the time and duration that the label shows before
    // it.
    view.setCurrentIndex(Find("16:36:42.514500"));
    QCOMPARE(raw.Text(),
             QString("SELECT UKUKID FROM PRODDTA.F00022 WHERE ( UKOBNM = 'F4211' ) FOR UPDATE"));
    view.setCurrentIndex(Find("PARMS OUT"));  // a node without an entry shows its own label
    QCOMPARE(raw.Text(), QString("PARMS OUT"));

    // Another tree selection, and closing nothing, leave the text as it is.
    SelectTreeNode(tree.index(1, 0));
    QCOMPARE(raw.Text(), QString("PARMS OUT"));
}

void DetailViewTest::copyParms() {
    CThreadTreeModel& tree = m_document->Frame()->ThreadView()->Tree();
    SelectTreeNode(tree.index(0, 0, tree.index(0, 0)));
    CDetailView& view = *m_document->Frame()->DetailView();
    // The group becomes a single line with three spaces before the first parameter, between
    // parameters and after the last.
    const QString expected =
        "   IN->[  1] mnCMJobNumber                    [0]   "
        "IN->[  2] cCMDocAction                     [A]   "
        "IN->[  3] szCMComputerID                   [DEPTPC042]   ";
    // The first "PARMS IN" in the tree belongs to F4211FSBeginDoc and has three parameters.
    const QModelIndex group = Find("PARMS IN");
    // The group itself and its second parameter must copy the same text: with a parameter as the
    // current row, the whole group is taken.
    for (const QModelIndex& index : {group, view.model()->index(1, 0, group)}) {
        // Overwrites the clipboard in each round, so the second cannot pass on what the first left
        // there.
        QApplication::clipboard()->setText("before");
        view.setCurrentIndex(index);
        view.CopyParms();
        QCOMPARE(QApplication::clipboard()->text(), expected);
    }
}

// A call that returned 0 over a nested call that returned 2, a call that
// returned 3 (marks nothing above it), an event-rule block and UBE lines.
void DetailViewTest::errorBelowAndUbeLines() {
    // A separate frame, so the document shared by the other tests and its selection stay
    // untouched.
    test::CFrameFixture f;
    CLogDocument* document = f.Open(QStringLiteral(SONDAR_GUI_FIXTURES "/nested-calls.log"));
    QVERIFY(document);
    CThreadView& threads = *document->Frame()->ThreadView();
    CThreadTreeModel& tree = threads.Tree();
    CDetailModel& detail = document->Frame()->DetailView()->Detail();
    QAbstractItemModelTester tester(&detail,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList shown;
    // Selects the threads one after another and collects each thread's own label followed by its
    // detail tree. The same model object is refilled each time, so it has to be printed before the
    // next selection.
    for (int p = 0; p < tree.rowCount(); ++p) {
        const QModelIndex process = tree.index(p, 0);
        for (int t = 0; t < tree.rowCount(process); ++t) {
            threads.selectionModel()->select(
                tree.index(t, 0, process),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            shown.append(tree.index(t, 0, process).data().toString());
            shown += Printed(detail);
        }
    }
    // %1 is the function called, %2 its caller and %3 the nesting level.
    const QString call = QStringLiteral(
        "Calling Business function %1 from %2 for JDE. Application Name [P01], Version "
        "[ZJDE0001] (BSFNLevel = %3)");
    // %1 takes the six digits after the second, %2 the number in the UBE brackets and %3 the end
    // of the text.
    const QString ube = QStringLiteral(
        "[21] Sep 22 10:00:00.%1 - 100/7 WRK:Starting jdeCallObject              \t--UBE--[%2]-- "
        "R0001 ZJDE0001 Do %3");
    // Inner returned 2 and has mark 0. Outer returned 0 itself but gets mark 10 because of Inner.
    // The form block above them keeps its 6. A thread's label gives the time from its first line
    // to its last: for thread 0, 0.002500 - 0.000200 = 0.002300.
    const QStringList expected{
        "Thread - 7 (0.007900)", "[6] 10:00:00.000300    Form:  W01A - Post Button Clicked",
        "  [10] 10:00:00.001000    (0.004000) " + call.arg("Outer", "Level 1", "1"),
        "    [4] PARMS IN", "      [4] IN->[  1] mnFirst                          [1]",
        "      [4] IN->[  2] szSecond                         [TWO]",
        "    [0] 10:00:00.002000    (0.002500) " + call.arg("Inner", "Outer", "2"),
        "      [4] PARMS IN", "        [4] IN->[  1] szOnly                           [X]",
        "      [3] 10:00:00.003000    (0.000500) SELECT * FROM PRODDTA.F0101 WHERE ( ABAN8 = 1 )",
        "      [5] PARMS OUT", "        [5] OUT->[  1] szOnly                          [Y]",
        "      [0] 10:00:00.004500    Return value is 2 for Inner. (BSFNLevel = 2)",
        "    [2] 10:00:00.005000    Return value is 0 for Outer. (BSFNLevel = 1)",
        // The event-rule end has no gap: no node, but it closes the block.
        "[0] 10:00:00.006000    (0.000500) " + call.arg("Stopped", "Level 1", "1"),
        "  [0] 10:00:00.006500    Return value is 3 for Stopped. (BSFNLevel = 1)",
        "[0] 10:00:00.007000    JDB9900401 - Failed to initialize db request",
        "Thread - 0 (0.002300)", "[21] UBE", "  " + ube.arg("000200", "1", "Init Section"),
        "  " + ube.arg("002500", "2", "Section: Detail")};
    // Here the complete output is compared, so an extra node anywhere in the fixture fails the
    // test too.
    QCOMPARE(shown, expected);
}

QTEST_MAIN(DetailViewTest)
#include "DetailViewTest.moc"
