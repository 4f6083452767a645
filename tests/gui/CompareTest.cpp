// The comparison document: its lists, the "Compare With..." command, the
// tree's menu, the tab and its closing, and a double-click on a row.

#include "TestSupport.h"
#include "app/Commands.h"
#include "compare/CompareDialog.h"
#include "compare/CompareListModel.h"
#include "compare/ComparisonView.h"
#include "documents/DocumentArea.h"
#include "documents/LogDocument.h"
#include "frame/Comparisons.h"
#include "frame/DocumentRouter.h"
#include "frame/Looks.h"
#include "frame/MainFrame.h"
#include "load/LoadLog.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace sondar;
using namespace sondar::gui;
using Table = CCompareListModel::Table;

namespace {

// The macro has to expand to a string literal, since it is joined to the file name at compile
// time. This log holds processes 100 and 200; the other holds process 300 with threads 7 and 8.
const QString kBefore = QStringLiteral(SONDAR_COMPARE_FIXTURES "/before.log");
const QString kAfter = QStringLiteral(SONDAR_COMPARE_FIXTURES "/after.log");

// Reads a log on the calling thread, without a frame or a document, and keeps just the model of
// the outcome.
std::shared_ptr<const CLogModel> Load(const QString& path) {
    LoadOutcome outcome = LoadLog(path.toStdString(), LoadOptions{});
    return std::move(outcome.model);
}

// The two logs are read on the first call and then stay loaded, so every comparison built from
// them is outlived by its models. The scopes and the comparison are made anew each time. An empty
// node stands for the whole log.
std::shared_ptr<const CLogComparison> BeforeAfter() {
    static const auto before = Load(kBefore);
    static const auto after = Load(kAfter);
    ComparisonScope a;
    ComparisonScope b;
    std::string error;
    ScopeOf(*before, {}, a, error);
    ScopeOf(*after, {}, b, error);
    return std::make_shared<const CLogComparison>(a, b);
}

// Column `column` of every row, top to bottom.
QStringList Column(const QAbstractItemModel& model, int column = 0) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

// Takes all columns, so an expected row also fixes how many columns the table has: fourteen for
// functions, eleven for tables and five for errors.
QStringList Row(const QAbstractItemModel& model, int row) {
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

// A shown frame with its comparisons, their messages recorded.
struct Fixture : test::CFrameFixture {
    // comparisons is built from the frame of the base class, which exists by then, and is
    // destroyed before it. A test that needs another notifier replaces this one with a second
    // SetNotifier call.
    Fixture() { comparisons.SetNotifier(&notifier); }
    CComparisons comparisons{*frame};
};

// Looks at the first tab group alone, which is enough while a test does not split the document
// area.
QString CurrentTabTitle(CMainFrame& frame) {
    QTabWidget* group = frame.Documents().Group(0);
    return group->tabText(group->currentIndex());
}

}  // namespace

// The first four tests use the models, the view and the dialog without a frame. The others open
// logs in a shown frame and go through CComparisons; where it would ask the user something, a
// lambda gives the answer.
class CompareTest : public QObject {
    Q_OBJECT
private slots:
    void listsShowBothSidesAndTheChange();
    void listsSortByEveryColumnAndFilterByName();
    void coloursFollowTheLook();
    void dialogOffersTheLogsAndTheirNodes();
    void compareWithOpensATabAndCloseTakesOne();
    void treeMenuComparesTheNode();
    void logsOfTwoKindsAreRefused();
    void doubleClickShowsTheRowOnBothSides();
    void anotherLogIsOpenedToCompareWith();
    void anotherLogOfTheOtherKindLeavesNoProgress();
    void logsClosedOrReadAgainMeanwhile();
};

void CompareTest::listsShowBothSidesAndTheChange() {
    const auto comparison = BeforeAfter();
    CCompareListModel functions(Table::Functions);
    // Attached while the model is still empty, so that filling it is checked as well.
    QAbstractItemModelTester functionsTester(&functions);
    functions.SetComparison(comparison);
    // This order comes without a call to sort: the change in total time falls from +1.0 for
    // SlowCheck over +0.3 for Fresh and none for Steady to -0.2 for Retired.
    QCOMPARE(Column(functions), QStringList({"SlowCheck", "Fresh", "Steady", "Retired"}));
    QCOMPARE(Row(functions, 0), QStringList({"SlowCheck", "1", "1", "0", "1.000000", "2.000000",
                                             "+1.000000", "+100.0%", "1.000000", "2.000000",
                                             "+1.000000", "1.000000", "2.000000", "+1.000000"}));
    // A function missing from A shows "-" there but counts as zero in the change: 0.3 - 0 gives
    // +0.300000. No percentage can be taken of zero, so the relative change reads "new".
    QCOMPARE(Row(functions, 1),
             QStringList({"Fresh", "-", "1", "+1", "-", "0.300000", "+0.300000", "new", "-",
                          "0.300000", "+0.300000", "-", "0.300000", "+0.300000"}));
    // The mirror case: with B missing the change is 0 - 0.2, and the relative change reads "gone".
    QCOMPARE(Row(functions, 3),
             QStringList({"Retired", "1", "-", "-1", "0.200000", "-", "-0.200000", "gone",
                          "0.200000", "-", "-0.200000", "0.200000", "-", "-0.200000"}));

    CCompareListModel tables(Table::Tables);
    QAbstractItemModelTester tablesTester(&tables);
    tables.SetComparison(comparison);
    // "-" and "0" differ: A does not know the table at all, while B knows it but has no statement
    // of that sort. The change of +1 is the sum of B's four counts, 0 + 1 + 0 + 0, against
    // nothing.
    QCOMPARE(Row(tables, 0),
             QStringList({"PRODDTA.F0911", "-", "0", "-", "1", "-", "0", "-", "0", "+1", "new"}));
    QCOMPARE(Row(tables, 1),
             QStringList({"PRODDTA.F0101", "3", "3", "0", "0", "0", "0", "0", "0", "0", "0.0%"}));

    CCompareListModel errors(Table::Errors);
    QAbstractItemModelTester errorsTester(&errors);
    errors.SetComparison(comparison);
    QCOMPARE(Column(errors), QStringList({"BSFN Error", "GBR Error", "BSFN Warning"}));
    // Here the missing side is written as "0" and not as "-", yet the relative change still reads
    // "gone".
    QCOMPARE(Row(errors, 2), QStringList({"BSFN Warning", "1", "0", "-1", "gone"}));
    QCOMPARE(errors.headerData(3, Qt::Horizontal).toString(), QString("±"));
}

void CompareTest::listsSortByEveryColumnAndFilterByName() {
    CComparisonView view(BeforeAfter(), "A B");
    CCompareListModel& functions = view.List(Table::Functions);
    QAbstractItemModelTester tester(&functions);
    QTreeView& list = *view.View(Table::Functions);
    // Opens sorted by the change of the total time, largest increase first.
    QCOMPARE(list.header()->sortIndicatorSection(), 6);
    QCOMPARE(list.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(Column(functions), QStringList({"SlowCheck", "Fresh", "Steady", "Retired"}));

    // The names expected from top to bottom after one sort. The cases run one after another on the
    // same view, so each starts from the order the last one left.
    struct Case {
        int column;
        Qt::SortOrder order;
        QStringList names;
    };
    const Case cases[] = {
        {0, Qt::AscendingOrder, {"Fresh", "Retired", "SlowCheck", "Steady"}},
        {0, Qt::DescendingOrder, {"Steady", "SlowCheck", "Retired", "Fresh"}},
        // Equal keys keep the comparison's order.
        {1, Qt::AscendingOrder, {"Fresh", "SlowCheck", "Retired", "Steady"}},
        {5, Qt::DescendingOrder, {"SlowCheck", "Steady", "Fresh", "Retired"}},
        // A row that starts from nothing is the largest relative increase.
        {7, Qt::AscendingOrder, {"Retired", "Steady", "SlowCheck", "Fresh"}},
        {13, Qt::AscendingOrder, {"Retired", "Steady", "Fresh", "SlowCheck"}},
    };
    // In the case for column 1, Steady comes last because before.log has it twice, once in process
    // 100 and once in process 200. SlowCheck and Retired tie at one call. Fresh, absent from that
    // log, ranks below any count, just as Retired ends up last when column 5 is sorted downwards.
    for (const Case& c : cases) {
        list.sortByColumn(c.column, c.order);
        QCOMPARE(Column(functions), c.names);
    }
    for (int column = 0; column < functions.columnCount(); ++column)
        list.sortByColumn(column, Qt::AscendingOrder);  // every column sorts, under the tester

    // Names sort ignoring case, as the analysis lists do.
    auto mixed = std::make_shared<CLogComparison>();
    // The last two names are given as single Latin-1 bytes, not as UTF-8; the model has to turn
    // them into the accented letters expected below. They begin alike when case is ignored, so
    // their third letters decide, and "a" comes before the accented "e".
    for (const char* name : {"beta", "Alpha", "Gamma", "alpha2", "\xe9t\xe9", "\xc9tat"}) {
        CLogComparison::CFunctionRow row;
        // The name is all that a sort by column 0 needs; the other fields keep their defaults.
        row.m_name = name;
        mixed->m_functions.push_back(row);
    }
    CCompareListModel names(Table::Functions);
    QAbstractItemModelTester namesTester(&names);
    names.SetComparison(mixed);
    names.sort(0, Qt::AscendingOrder);
    QCOMPARE(Column(names),
             QStringList({"Alpha", "alpha2", "beta", "Gamma", "\u00c9tat", "\u00e9t\u00e9"}));

    // The filter narrows all three lists by name, ignoring case, and keeps the sort.
    list.sortByColumn(0, Qt::DescendingOrder);
    view.Filter()->setText("RE");
    // "RE" is found in Retired and in the middle of Fresh. They stay in descending order, which
    // shows that filtering does not undo the sort.
    QCOMPARE(Column(functions), QStringList({"Retired", "Fresh"}));
    QCOMPARE(Column(view.List(Table::Tables)), QStringList());
    QCOMPARE(Column(view.List(Table::Errors)), QStringList());
    // Two of the lists are empty now, but functions still has rows, and the label waits until all
    // three have none.
    QVERIFY(view.NoMatch()->isHidden());
    // A filter that leaves nothing in any list says so.
    view.Filter()->setText("no such name");
    QVERIFY(!view.NoMatch()->isHidden());
    QCOMPARE(view.NoMatch()->text(), QString("No rows match"));
    // Typed in lower case, it still finds F0911 and passes over F0101, so the label disappears
    // again as soon as one list has a row.
    view.Filter()->setText("f09");
    QVERIFY(view.NoMatch()->isHidden());
    QCOMPARE(Column(view.List(Table::Tables)), QStringList({"PRODDTA.F0911"}));
    view.Filter()->clear();
    // Clearing the filter brings the rows back in the descending order chosen before it was set.
    QCOMPARE(Column(functions), QStringList({"Steady", "SlowCheck", "Retired", "Fresh"}));
    QCOMPARE(view.List(Table::Tables).rowCount(), 3);
}

void CompareTest::coloursFollowTheLook() {
    CCompareListModel functions(Table::Functions);
    // Filled once, before the looks change. The colours below can be right for both looks only if
    // the model works them out when asked and does not keep them from this call.
    functions.SetComparison(BeforeAfter());
    // The palette belongs to the whole application, so it is put back at the end for the tests
    // that follow.
    const QPalette before = QApplication::palette();
    for (int look : {int(ID_LOOK_VS_2008), int(ID_LOOK_OFFICE_2007_BLACK)}) {
        ApplyLook(look);
        const bool dark = look == ID_LOOK_OFFICE_2007_BLACK;
        // Asked for after ApplyLook, because both colours depend on the look in force.
        const QColor up = CCompareListModel::IncreaseColour();
        const QColor down = CCompareListModel::DecreaseColour();
        // Lightness runs from 0 to 255. On the dark look the text has to lie in the lighter half
        // to be readable, on the light one in the darker half.
        QCOMPARE(up.lightness() > 128, dark);
        QCOMPARE(down.lightness() > 128, dark);
        // The lightness changes with the look but the meaning does not: an increase stays reddish
        // and a decrease greenish.
        QVERIFY(up.red() > up.green());
        QVERIFY(down.green() > down.red());
        // SlowCheck went up, Steady stayed, Retired went down; names are never coloured.
        QCOMPARE(functions.index(0, 6).data(Qt::ForegroundRole).value<QColor>(), up);
        // An invalid value leaves the choice to the view, which then draws the text in its normal
        // colour.
        QVERIFY(!functions.index(2, 6).data(Qt::ForegroundRole).isValid());
        QCOMPARE(functions.index(3, 7).data(Qt::ForegroundRole).value<QColor>(), down);
        // Column 5 is a plain figure of side B. Even in a row that went up, it keeps the normal
        // colour.
        QVERIFY(!functions.index(0, 5).data(Qt::ForegroundRole).isValid());
    }
    QApplication::setPalette(before);
}

void CompareTest::dialogOffersTheLogsAndTheirNodes() {
    const auto before = Load(kBefore);
    const auto after = Load(kAfter);
    CompareRequest request;
    // Titles and models run in parallel, and the first entry is log A. nodeA is the node to be
    // preselected for it.
    request.titles = {kBefore, kAfter};
    request.models = {before, after};
    request.nodeA.m_kind = ComparedNode::Kind::Process;
    request.nodeA.m_pid = 200;
    CCompareDialog dialog(request);
    QStringList logs;
    for (int i = 0; i < dialog.LogB()->count(); ++i)
        logs.append(dialog.LogB()->itemText(i));
    // The other log comes first, so the proposal is a comparison of two different logs. Log A
    // itself follows, marked as the same log, and opening another file is last.
    QCOMPARE(logs, QStringList({"after.log", "before.log (the same log)", "Open another log..."}));
    QCOMPARE(dialog.NodeA()->currentText(), QString("Process 200"));
    QStringList nodes;
    for (int i = 0; i < dialog.NodeB()->count(); ++i)
        nodes.append(dialog.NodeB()->itemText(i));
    QCOMPARE(nodes,
             QStringList({"Whole log", "Process 300", "    Thread 300/7", "    Thread 300/8"}));
    // Choice gives the index in the request and not the row in the box: after.log is row 0 here
    // but entry 1 of the request.
    QCOMPARE(dialog.Choice().logB, 1);
    QCOMPARE(dialog.Choice().nodeA.m_pid, 200u);
    QCOMPARE(dialog.Choice().nodeB.m_kind, ComparedNode::Kind::Log);

    // Row 3 is the second thread, 300/8. The list starts with the whole log, then the process,
    // then its indented threads.
    dialog.NodeB()->setCurrentIndex(3);
    QCOMPARE(dialog.Choice().nodeB.m_kind, ComparedNode::Kind::Thread);
    QCOMPARE(dialog.Choice().nodeB.m_tid, 8u);
    dialog.LogB()->setCurrentIndex(2);  // a log still to open: its whole log
    // -1 stands for a log that is not open yet. Its processes are unknown, so there is no node to
    // choose and the box is disabled.
    QCOMPARE(dialog.Choice().logB, -1);
    QVERIFY(!dialog.NodeB()->isEnabled());

    // A JAS log open beside two kernel logs is not offered: it could only be refused.
    const auto jas = Load(test::kJasSample);
    CompareRequest mixed;
    mixed.titles = {kBefore, test::kJasSample, kAfter};
    mixed.models = {before, jas, after};
    CCompareDialog offered(mixed);
    logs.clear();
    for (int i = 0; i < offered.LogB()->count(); ++i)
        logs.append(offered.LogB()->itemText(i));
    QCOMPARE(logs, QStringList({"after.log", "before.log (the same log)", "Open another log..."}));
    // With the JAS log skipped, row 0 of the box stands for entry 2 of the request, so counting
    // rows would pick the wrong log.
    QCOMPARE(offered.Choice().logB, 2);
}

void CompareTest::compareWithOpensATabAndCloseTakesOne() {
    Fixture f;
    CComparisons& comparisons = f.comparisons;
    CLogDocument* before = f.Open(kBefore);
    CLogDocument* after = f.Open(kAfter);
    QVERIFY(before && after);
    QStringList asked;
    // Takes the place of the dialog: it notes what was offered and picks entry 1 with the whole
    // log on both sides.
    comparisons.SetPrompt([&asked](const CompareRequest& request) {
        asked = request.titles;
        return std::optional<CompareChoice>(CompareChoice{1, {}, {}});
    });
    QVERIFY(f.frame->Action(ID_COMPARE_WITH)->isEnabled());
    f.frame->Action(ID_COMPARE_WITH)->trigger();
    // The active log is A.
    QCOMPARE(asked, QStringList({after->Title(), before->Title()}));
    QCOMPARE(comparisons.Documents().size(), std::size_t(1));
    // after.log was opened last and is therefore active, which makes it A; entry 1, before.log,
    // becomes B.
    QCOMPARE(CurrentTabTitle(*f.frame), QString("after.log ↔ before.log"));
    QCOMPARE(f.frame->windowTitle(), QString("after.log ↔ before.log - Sondar"));
    // With a comparison in front, the commands that need a log are withdrawn, while Close stays
    // available for the comparison itself.
    QCOMPARE(f.frame->ActiveDocumentKind(), DocumentKind::Comparison);
    QVERIFY(!f.frame->Action(ID_COMPARE_WITH)->isEnabled());
    QVERIFY(!f.Menus().contains("Session"));
    QVERIFY(f.frame->Action(ID_FILE_CLOSE)->isEnabled());
    const CComparisonView& view = *comparisons.Active()->view;
    // The sides are swapped here, so the changes are reversed: Retired now gains 0.2 and leads,
    // and SlowCheck loses 1.0 and ends up last.
    QCOMPARE(Column(view.List(Table::Functions)),
             QStringList({"Retired", "Steady", "Fresh", "SlowCheck"}));

    // One Close, one document: the comparison, then a log and not the comparison after it.
    f.frame->Action(ID_FILE_CLOSE)->trigger();
    QVERIFY(comparisons.Documents().empty());
    // Both logs are still open, so the one Close did not carry on to a log.
    QCOMPARE(f.frame->Router().Documents().size(), std::size_t(2));
    f.frame->Action(ID_COMPARE_WITH)->trigger();
    QCOMPARE(comparisons.Documents().size(), std::size_t(1));
    f.frame->Documents().Activate(after->Frame());
    // Lets the events queued by the activation run before Close is triggered on the log.
    QTest::qWait(0);
    f.frame->Action(ID_FILE_CLOSE)->trigger();
    QCOMPARE(f.frame->Router().Documents().size(), std::size_t(1));
    QCOMPARE(comparisons.Documents().size(), std::size_t(1));
    // The comparison holds its own figures: it outlives the log it was made from.
    QCOMPARE(Column(comparisons.Documents().front()->view->List(Table::Errors)).size(), 3);
    // The tab's close button, and Close All.
    f.frame->Action(ID_COMPARE_WITH)->setEnabled(true);
    // Also shows that a log may be compared with itself.
    comparisons.Compare(before, {}, before, {});
    QCOMPARE(comparisons.Documents().size(), std::size_t(2));
    // Sends the signal of the tab's close button directly. The newest comparison is the last in
    // the list.
    emit f.frame->Documents().CloseRequested(comparisons.Documents().back()->view);
    QCOMPARE(comparisons.Documents().size(), std::size_t(1));
    f.frame->Action(ID_CLOSE_ALL)->trigger();
    QVERIFY(comparisons.Documents().empty());
    // Close All takes the remaining log as well as the comparison.
    QCOMPARE(f.frame->Documents().DocumentCount(), 0);
    QVERIFY(f.notifier.m_texts.isEmpty());
}

void CompareTest::treeMenuComparesTheNode() {
    Fixture f;
    CComparisons& comparisons = f.comparisons;
    CLogDocument* before = f.Open(kBefore);
    QVERIFY(before);
    std::optional<CompareRequest> asked;
    // Keeps the whole request for the checks below. logB is left at its default; the tab title
    // shows that this means the same log.
    comparisons.SetPrompt([&asked](const CompareRequest& request) {
        asked = request;
        CompareChoice choice;
        choice.nodeA = request.nodeA;
        choice.nodeB.m_kind = ComparedNode::Kind::Process;
        choice.nodeB.m_pid = 200;
        return std::optional<CompareChoice>(choice);
    });
    CThreadView& tree = *before->Frame()->ThreadView();
    const QModelIndex process = tree.Tree().index(0, 0);
    // The node under the mouse is compared; the selection stays as it was.
    QPoint at = tree.visualRect(process).center();
    // Has to be set before the event is sent, because a menu can hold up the call that opened it.
    // When the timer fires, the menu is the active popup.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->title(), QString("Process"));
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().front()->text(), QString("Compare With..."));
        menu->actions().front()->trigger();
        // Triggering an action from code does not close its menu, so it is closed here.
        menu->close();
    });
    // The event carries the position twice, relative to the viewport and on the screen.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree.viewport(), &event);
    QTRY_VERIFY(asked.has_value());
    // A right click compares the node under the mouse without selecting it, so the log goes on
    // showing what it showed.
    QVERIFY(!tree.Selected());
    QCOMPARE(asked->nodeA.m_kind, ComparedNode::Kind::Process);
    QCOMPARE(asked->nodeA.m_pid, 100u);
    QTRY_COMPARE(comparisons.Documents().size(), std::size_t(1));
    // The process is named for each side here, since the log's name alone would be the same on
    // both.
    QCOMPARE(CurrentTabTitle(*f.frame),
             QString("before.log (process 100) ↔ before.log (process 200)"));
    // Process 200 called Steady in a quarter of a second, 100 in half.
    const CCompareListModel& functions = comparisons.Active()->view->List(Table::Functions);
    // The first eight columns are enough: the name, three for the calls and four for the total
    // time. 0.25 against 0.5 is a change of -0.25, or -50.0%.
    QCOMPARE(Row(functions, 1).mid(0, 8),
             QStringList({"Steady", "1", "1", "0", "0.500000", "0.250000", "-0.250000", "-50.0%"}));
}

void CompareTest::logsOfTwoKindsAreRefused() {
    Fixture f;
    CComparisons& comparisons = f.comparisons;
    CLogDocument* jas = f.Open(test::kJasSample);
    CLogDocument* kernel = f.Open(kBefore);
    QVERIFY(jas && kernel);
    // A refused comparison returns null and sends one message, which names the two kinds in the
    // order of the sides.
    QVERIFY(!comparisons.Compare(jas, {}, kernel, {}));
    QCOMPARE(f.notifier.m_texts,
             QStringList({"Cannot compare a JAS log with a kernel debug log: " + jas->Title() +
                          " is a JAS log, " + kernel->Title() + " is a kernel debug log."}));
    // before.log has no process with this number, so the second call fails because of the node and
    // not because of the kind.
    ComparedNode missing;
    missing.m_kind = ComparedNode::Kind::Process;
    missing.m_pid = 4242;
    QVERIFY(!comparisons.Compare(kernel, {}, kernel, missing));
    QCOMPARE(f.notifier.m_texts.back(), kernel->Title() + " has no process 4242.");
    QVERIFY(comparisons.Documents().empty());
    // The two logs are the only tabs, so a refusal leaves no empty comparison behind.
    QCOMPARE(f.frame->Documents().DocumentCount(), 2);
}

void CompareTest::doubleClickShowsTheRowOnBothSides() {
    Fixture f;
    CComparisons& comparisons = f.comparisons;
    CLogDocument* before = f.Open(kBefore);
    CLogDocument* after = f.Open(kAfter);
    QVERIFY(before && after);
    CComparisonView* view = comparisons.Compare(before, {}, after, {});
    QVERIFY(view);
    QTreeView& list = *view->View(Table::Functions);
    QCOMPARE(list.model()->index(0, 0).data().toString(), QString("SlowCheck"));
    // The signal is sent directly, which spares the test from hitting the row with a mouse.
    emit list.doubleClicked(list.model()->index(0, 0));

    // Follows the detail view's current index to its node in the tree and on to the log entry. The
    // result is empty when nothing is current there.
    auto shownEntry = [](CLogDocument& document) -> QString {
        CDetailView& detail = *document.Frame()->DetailView();
        const CLogDetail* entry =
            detail.Detail().Tree().Entry(detail.Detail().NodeOf(detail.currentIndex()));
        return entry ? QString::fromStdString(std::string(entry->m_message.view())) : QString();
    };
    const QString call =
        "Calling Business function SlowCheck from Level 1 for JDE. Application "
        "Name [P4210], Version [ZJDE0001] (BSFNLevel = 1)";
    QCOMPARE(shownEntry(*before), call);
    QCOMPARE(shownEntry(*after), call);
    // The title names the process and thread now shown, so it proves that each log switched to the
    // thread in which SlowCheck was called.
    QCOMPARE(before->Title(),
             before->Doc().m_logPath.c_str() + QString(" - Process: 100 Thread: 1"));
    QCOMPARE(after->Title(), after->Doc().m_logPath.c_str() + QString(" - Process: 300 Thread: 7"));
    // Both logs move to the row, and B's is the one left in front.
    QCOMPARE(f.frame->Documents().CurrentDocument(), after->Frame());
    QCOMPARE(f.frame->statusBar()->currentMessage(),
             QString("SlowCheck: shown in before.log and after.log"));

    // A table's first statement; a function one side never called.
    f.frame->Documents().Activate(view);
    // Row 0 is F0911, which occurs in after.log alone. The status line names the side without it
    // and does not treat this as an error.
    comparisons.ShowRow(*comparisons.Documents().front(), Table::Tables, 0);
    QCOMPARE(shownEntry(*after),
             QString("INSERT INTO PRODDTA.F0911 (GLDOC, GLDCT) VALUES (1, 'JE')"));
    QCOMPARE(f.frame->statusBar()->currentMessage(),
             QString("PRODDTA.F0911: shown in after.log; not in before.log"));
    // A closed side is passed over.
    f.frame->Router().Close(after);
    comparisons.ShowRow(*comparisons.Documents().front(), Table::Errors, 2);
    QCOMPARE(shownEntry(*before), QString("Return value is 1 for Retired. (BSFNLevel = 1)"));
    // With after.log closed the message leaves it out altogether. "not in" is kept for an open log
    // that lacks the row.
    QCOMPARE(f.frame->statusBar()->currentMessage(), QString("BSFN Warning: shown in before.log"));
}

void CompareTest::anotherLogIsOpenedToCompareWith() {
    Fixture f;
    CComparisons& comparisons = f.comparisons;
    CLogDocument* before = f.Open(kBefore);
    QVERIFY(before);
    comparisons.SetPrompt([](const CompareRequest&) {
        // -1 asks for another log to be opened; the file prompt below then supplies its path.
        return std::optional<CompareChoice>(CompareChoice{-1, {}, {}});
    });
    comparisons.SetFilePrompt([] { return kAfter; });
    comparisons.CompareWith(before);
    // The second log is loaded in the background, so the comparison appears some time after
    // CompareWith has returned.
    QTRY_COMPARE_WITH_TIMEOUT(comparisons.Documents().size(), std::size_t(1), 10000);
    // The log opened for the comparison becomes an ordinary document of the frame.
    QCOMPARE(f.frame->Router().Documents().size(), std::size_t(2));
    QCOMPARE(CurrentTabTitle(*f.frame), QString("before.log ↔ after.log"));
}

// A message box runs the event loop as it waits for its answer, long enough for
// the load's progress dialog to come up if its clock still ran: nothing may
// cover the message.
class CWaitingNotifier final : public INotifier {
public:
    void Notify(std::string_view text, std::string_view) override {
        // A loop of its own, as a message box runs: unlike QTest::qWait, it
        // leaves the objects released meanwhile alive.
        QEventLoop answer;
        // Waits for twice the delay after which a load shows its progress, so a clock left running
        // would have gone off by the time the loop ends.
        QTimer::singleShot(2 * CLogDocument::kProgressShowsAfterMs, &answer, &QEventLoop::quit);
        answer.exec();
        m_texts.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
        // allWidgets also lists hidden widgets, and a progress dialog may exist without being
        // shown, so visibility is tested too.
        for (QWidget* widget : QApplication::allWidgets())
            if (qobject_cast<QProgressDialog*>(widget) && widget->isVisible())
                m_progressShown = true;
    }

    QStringList m_texts;
    // Stays set once a dialog has been seen, whatever happens to it later.
    bool m_progressShown = false;
};

void CompareTest::anotherLogOfTheOtherKindLeavesNoProgress() {
    Fixture f;
    CComparisons& comparisons = f.comparisons;
    CLogDocument* before = f.Open(kBefore);
    QVERIFY(before);
    CWaitingNotifier waiting;
    // Replaces the notifier set by the fixture, which would return at once and give a late
    // progress dialog no time to appear.
    comparisons.SetNotifier(&waiting);
    comparisons.SetPrompt([](const CompareRequest&) {
        return std::optional<CompareChoice>(CompareChoice{-1, {}, {}});
    });
    comparisons.SetFilePrompt([] { return test::kJasSample; });
    comparisons.CompareWith(before);
    // The kind of the second log is known only after it has been read, so the refusal comes well
    // after CompareWith.
    QTRY_COMPARE_WITH_TIMEOUT(waiting.m_texts.size(), qsizetype(1), 10000);
    QCOMPARE(waiting.m_texts.front(),
             "Cannot compare a kernel debug log with a JAS log: " + before->Title() +
                 " is a kernel debug log, " + test::kJasSample + " is a JAS log.");
    QVERIFY(!waiting.m_progressShown);
    QVERIFY(comparisons.Documents().empty());
}

// The dialog runs the event loop: a log may close while it is open, and a log
// may be read again while its comparison stays.
void CompareTest::logsClosedOrReadAgainMeanwhile() {
    Fixture f;
    CComparisons& comparisons = f.comparisons;
    CLogDocument* before = f.Open(kBefore);
    CLogDocument* after = f.Open(kAfter);
    QVERIFY(before && after);
    // Pointers to the two variables, so that the log opened again can be put back into the one
    // whose document was closed. The first round closes side B, the second side A.
    for (CLogDocument** closing : {&after, &before}) {
        CLogDocument* gone = *closing;
        comparisons.SetPrompt([&f, gone](const CompareRequest&) {
            // Closes the log after the request was made but before the answer is used, as can
            // happen while a real dialog is open. The answer then refers to a log that is gone.
            f.frame->Router().Close(gone);
            return std::optional<CompareChoice>(CompareChoice{1, {}, {}});
        });
        comparisons.CompareWith(f.frame->Router().Documents().front().get());
        // No comparison is made, and the check at the end of the test shows that no message is
        // sent either.
        QVERIFY(comparisons.Documents().empty());
        *closing = f.Open(gone == after ? kAfter : kBefore);
        QVERIFY(*closing);
    }
    CComparisonView* view = comparisons.Compare(before, {}, after, {});
    QVERIFY(view);
    bool analyzed = false;
    // Connected before Analyze is called, so that the signal cannot be missed.
    connect(after, &CLogDocument::Analyzed, this, [&analyzed] { analyzed = true; });
    after->Analyze();
    QTRY_VERIFY_WITH_TIMEOUT(analyzed, 10000);
    // The comparison keeps its own rows, so reading the log again does not empty the list.
    QCOMPARE(view->List(Table::Functions).rowCount(), 4);
    // The row must also be found in the log as newly read, since the entries shown before belong
    // to the earlier reading.
    comparisons.ShowRow(*comparisons.Documents().front(), Table::Functions, 0);
    QCOMPARE(f.frame->statusBar()->currentMessage(),
             QString("SlowCheck: shown in before.log and after.log"));
    QVERIFY(f.notifier.m_texts.isEmpty());
}

QTEST_MAIN(CompareTest)
#include "CompareTest.moc"
