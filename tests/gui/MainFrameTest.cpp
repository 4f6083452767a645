/*
 * Builds main frames on temporary settings stores and checks what a user meets: panes and tabs,
 * menus, keys, toolbars, status bar, and the layout kept from one start to the next. Each test
 * makes its own store and frame, so none depends on what another left behind. The helpers in the
 * unnamed namespace read tabs and menus back from the live widgets by text or by action pointer.
 * The layout tests close one frame before building the next on the same store, because the second
 * start has to work from what the first one saved.
 */
#include "TestSupport.h"

#include "app/Commands.h"
#include "frame/Actions.h"
#include "frame/Looks.h"
#include "frame/MainFrame.h"
#include "panes/Pane.h"
#include "panes/PaneSet.h"
#include "panes/ProcessesPane.h"
#include "panes/RawDataPane.h"
#include "panes/ResultPane.h"
#include "resources/ImageStrips.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QWidgetAction>

using namespace sondar;
using namespace sondar::gui;

class MainFrameTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitResources(); }
    void firstStartLayout();
    void menusFollowTheDocument();
    void acceleratorsAndToolbar();
    void statusBar();
    void layoutRestoredAsLeft();
    void defaultLayoutWhenTheSavedOneCannotBeUsed_data();
    void defaultLayoutWhenTheSavedOneCannotBeUsed();
    void clearAnalysisPanes();
    void dockingMenuListsEveryBarAndPane();
    void paneModels();
};

namespace {

// The one tab group of a first start, BSFN Calls in front.
const QStringList kFirstStartTabs{"JDE Processes", "SQL Table Access", "Timing Gaps",
                                  "Find",          "Long Tasks",       "Raw Data",
                                  "Cache Details", "Errors/Warnings",  "BSFN Calls"};

// The tab texts of the tab bar that holds the given pane.
QStringList TabsWith(const CMainFrame& frame, const QString& caption) {
    // Qt makes the tab bars of docked panes itself, so they are found by searching the frame's
    // children. A pane docked alone is in no tab bar, and asking for it gives an empty list.
    for (QTabBar* bar : frame.findChildren<QTabBar*>()) {
        QStringList texts;
        for (int i = 0; i < bar->count(); ++i)
            texts.append(bar->tabText(i));
        if (texts.contains(caption)) return texts;
    }
    return {};
}

// Gives the front tab of the group that holds the caption, which need not be the caption itself:
// asked for "BSFN Calls" while "Find" is in front, it returns "Find". The result is empty when no
// tab bar holds the caption.
QString CurrentTabWith(const CMainFrame& frame, const QString& caption) {
    for (QTabBar* bar : frame.findChildren<QTabBar*>()) {
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == caption) return bar->tabText(bar->currentIndex());
    }
    return {};
}

// The titles come in menu bar order and keep the & of their mnemonics, so expected lists have to
// spell it too.
QStringList VisibleMenus(const CMainFrame& frame) {
    QStringList titles;
    for (QAction* action : frame.menuBar()->actions())
        if (action->isVisible()) titles.append(action->text());
    return titles;
}

// Whether the command is an entry of one of the menus, at any depth.
bool InMenus(const CMainFrame& frame, const QAction* command) {
    // The list is a queue: when an action with a submenu is taken off the front, the submenu's
    // entries go on the end, so nested menus are reached without recursion. The comparison is by
    // pointer, so a different action with the same text does not count.
    QList<QAction*> pending = frame.menuBar()->actions();
    while (!pending.isEmpty()) {
        QAction* action = pending.takeFirst();
        if (action == command) return true;
        if (action->menu()) pending.append(action->menu()->actions());
    }
    return false;
}

}  // namespace

void MainFrameTest::firstStartLayout() {
    test::CTempSettings temp;
    auto store = temp.Store();
    auto frame = test::ShownFrame(*store);

    QStringList created;
    QStringList names;
    // The order collected here is that of All(), not the one on screen: "Raw Data" comes second in
    // it but sixth in kFirstStartTabs.
    for (CPane* pane : frame->Panes().All()) {
        created.append(pane->windowTitle());
        names.append(pane->objectName());
        // The Timeline stands beside the detail view, the others in the tab group below.
        QCOMPARE(frame->dockWidgetArea(pane), pane->PaneId() == kTimelinePane
                                                  ? Qt::RightDockWidgetArea
                                                  : Qt::BottomDockWidgetArea);
        QVERIFY(!pane->isFloating());
        // This holds for panes behind another tab as well, since Qt keeps them shown and only
        // moves them out of sight. It tells a closed pane from a covered one; which tab is in
        // front is checked further down.
        QVERIFY(pane->isVisible());
    }
    QCOMPARE(created, QStringList({"JDE Processes", "Raw Data", "Find", "SQL Table Access",
                                   "Cache Details", "BSFN Calls", "Long Tasks", "Errors/Warnings",
                                   "Timing Gaps", "Timeline"}));
    // QMainWindow matches dock widgets to a saved state by object name, so two panes with one name
    // could not be told apart on restoring. The set drops repeats, and equal sizes mean there were
    // none.
    QCOMPARE(names.size(), QSet<QString>(names.begin(), names.end()).size());

    QCOMPARE(TabsWith(*frame, "BSFN Calls"), kFirstStartTabs);
    QCOMPARE(CurrentTabWith(*frame, "BSFN Calls"), QString("BSFN Calls"));
    QCOMPARE(frame->windowTitle(), QString("Sondar"));
}

void MainFrameTest::menusFollowTheDocument() {
    test::CTempSettings temp;
    auto store = temp.Store();
    auto frame = test::ShownFrame(*store);

    QCOMPARE(VisibleMenus(*frame), QStringList({"&File", "Tools", "&View", "&Help"}));
    QVERIFY(!frame->Action(ID_FILE_CLOSE)->isEnabled());
    QVERIFY(!frame->Action(ID_ANALYZE)->isEnabled());

    // Kind and title are set directly, without opening a document, so only the frame's own
    // response to them is tested.
    frame->SetDocumentKind(DocumentKind::Log);
    frame->SetDocumentTitle("/logs/jde.log");
    QCOMPARE(VisibleMenus(*frame),
             QStringList({"&File", "Session", "Tools", "&View", "&Window", "&Help"}));
    QVERIFY(frame->Action(ID_FILE_CLOSE)->isEnabled());
    QVERIFY(frame->Action(ID_ANALYZE)->isEnabled());
    QVERIFY(frame->Action(ID_CLOSE_ALL)->isEnabled());
    QCOMPARE(frame->windowTitle(), QString("/logs/jde.log - Sondar"));

    // The title is not reset here: the frame has to drop it from its caption by itself once the
    // kind is None.
    frame->SetDocumentKind(DocumentKind::None);
    QCOMPARE(VisibleMenus(*frame), QStringList({"&File", "Tools", "&View", "&Help"}));
    QVERIFY(!frame->Action(ID_ANALYZE)->isEnabled());
    QCOMPARE(frame->windowTitle(), QString("Sondar"));
}

void MainFrameTest::acceleratorsAndToolbar() {
    test::CTempSettings temp;
    auto store = temp.Store();
    auto frame = test::ShownFrame(*store);

    const QList<std::pair<int, QString>> accelerators{{ID_FILE_NEW, "Ctrl+N"},
                                                      {ID_FILE_OPEN, "Ctrl+O"},
                                                      {ID_FILE_SAVE, "Ctrl+S"},
                                                      {ID_FILE_PRINT, "Ctrl+P"},
                                                      {ID_EDIT_UNDO, "Ctrl+Z, Alt+Backspace"},
                                                      {ID_EDIT_CUT, "Ctrl+X, Shift+Del"},
                                                      {ID_EDIT_COPY, "Ctrl+C, Ctrl+Ins"},
                                                      {ID_EDIT_PASTE, "Ctrl+V, Shift+Ins"},
                                                      {ID_NEXT_PANE, "F6"},
                                                      {ID_PREV_PANE, "Shift+F6"}};
    for (const auto& [id, keys] : accelerators) {
        QStringList texts;
        // toString() gives the portable key names by default, so the expected texts do not depend
        // on platform or language. The order counts as well, because Qt treats the first shortcut
        // of an action as its primary one.
        for (const QKeySequence& key : frame->Action(id)->shortcuts())
            texts.append(key.toString());
        QCOMPARE(texts.join(", "), keys);
    }
    // Commands without a handler stay off, so their keys reach the focused pane.
    for (int id : {ID_FILE_NEW, ID_FILE_SAVE, ID_FILE_PRINT, ID_EDIT_UNDO, ID_EDIT_CUT,
                   ID_EDIT_COPY, ID_EDIT_PASTE})
        QVERIFY(!frame->Action(id)->isEnabled());
    // These work with no document open, unlike ID_ANALYZE and ID_FILE_CLOSE in
    // menusFollowTheDocument().
    QVERIFY(frame->Action(ID_FILE_OPEN)->isEnabled());
    QVERIFY(frame->Action(ID_APP_ABOUT)->isEnabled());
    QVERIFY(frame->Action(ID_OPTIONS)->isEnabled());

    // The buttons as the user tells them apart: each its tooltip and a picture
    // at the toolbar's size, and each the very command of the menu entry.
    QStringList buttons;
    for (QAction* action : frame->StandardToolbar()->actions()) {
        // A widget placed in the bar is in its action list too, but it is a control and not a
        // command button.
        if (qobject_cast<QWidgetAction*>(action)) continue;
        if (action->isSeparator()) {
            buttons.append("-");
            continue;
        }
        buttons.append(action->toolTip());
        QVERIFY2(!action->icon().pixmap(kImageSize).isNull(), qPrintable(action->toolTip()));
        // Sharing one action keeps the enabled and checked states of button and menu entry in
        // step; a button with an action of its own would fail here even if its text were the same.
        QVERIFY2(InMenus(*frame, action), qPrintable(action->toolTip()));
    }
    QCOMPARE(buttons, QStringList({"Open", "Analyze", "Follow", "Clear", "Open as Text", "-",
                                   "Global Tables", "Convert Dates", "Options", "JDE Settings", "-",
                                   "About"}));
    QCOMPARE(frame->StandardToolbar()->windowTitle(), QString("Standard"));
    QCOMPARE(frame->StandardToolbar()->iconSize(), QSize(16, 15));
    QCOMPARE(frame->CacheToolbar()->windowTitle(), QString("Cache Browser"));
    QCOMPARE(frame->toolBarArea(frame->CacheToolbar()), Qt::TopToolBarArea);
    QVERIFY(!frame->Action(ID_OPEN_AS_TEXT)->icon().isNull());
    // The two texts are separate: the tool tip names the button, while the status tip is the
    // longer prompt that statusBar() puts in the status bar.
    QCOMPARE(frame->Action(ID_ANALYZE)->toolTip(), QString("Analyze"));
    QCOMPARE(frame->Action(ID_ANALYZE)->statusTip(), QString("Analyze File"));
}

void MainFrameTest::statusBar() {
    test::CTempSettings temp;
    auto store = temp.Store();
    auto frame = test::ShownFrame(*store);
    auto* ready = frame->statusBar()->findChild<QLabel*>("ReadyPane");
    auto* bits = frame->statusBar()->findChild<QLabel*>("BitnessIndicator");
    // findChild() gives null when no label has that object name, so this stops the test before
    // either pointer is used.
    QVERIFY(ready && bits);
    QCOMPARE(ready->text(), QString("Ready"));
    // sizeof counts bytes, so a pointer of 8 gives "64 bit" and one of 4 gives "32 bit".
    QCOMPARE(bits->text(), QString("%1 bit").arg(sizeof(void*) * 8));
    // The text measured is longer than the one shown, so the label has to be wider than its own
    // content needs.
    QVERIFY(bits->width() >= bits->fontMetrics().horizontalAdvance("Bitness ..."));

    // A prompt covers "Ready" while it shows; "Ready" returns when it goes.
    frame->statusBar()->showMessage(frame->Action(ID_ANALYZE)->statusTip());
    // QStatusBar hides its normal widgets during a temporary message but leaves permanent ones on
    // show, so "Ready" has to be a normal one.
    QVERIFY(!ready->isVisible());
    frame->statusBar()->clearMessage();
    QVERIFY(ready->isVisible());

    frame->Action(ID_VIEW_STATUS_BAR)->trigger();
    QVERIFY(!frame->statusBar()->isVisible());
}

void MainFrameTest::layoutRestoredAsLeft() {
    test::CTempSettings temp;
    auto store = temp.Store();
    {
        // This frame is closed and destroyed at the end of the block, so its layout can reach the
        // next frame only through the store.
        auto frame = test::ShownFrame(*store);
        CPane* bsfn = frame->Panes().ById(kBsfnPane);
        frame->addDockWidget(Qt::LeftDockWidgetArea, bsfn);
        frame->Panes().ById(kTimingGapsPane)->hide();
        frame->close();
    }
    auto frame = test::ShownFrame(*store);
    QCOMPARE(frame->dockWidgetArea(frame->Panes().ById(kBsfnPane)), Qt::LeftDockWidgetArea);
    QVERIFY(!frame->Panes().ById(kTimingGapsPane)->isVisible());
    // The group is looked up by a pane that stayed at the bottom, since "BSFN Calls" now stands
    // alone and has no tab bar to find.
    QVERIFY(!TabsWith(*frame, "SQL Table Access").contains("BSFN Calls"));
}

void MainFrameTest::defaultLayoutWhenTheSavedOneCannotBeUsed_data() {
    QTest::addColumn<bool>("otherVersion");
    QTest::newRow("saved by another layout version") << true;
    QTest::newRow("damaged state") << false;
}

void MainFrameTest::defaultLayoutWhenTheSavedOneCannotBeUsed() {
    QFETCH(bool, otherVersion);
    test::CTempSettings temp;
    auto store = temp.Store();
    {
        auto frame = test::ShownFrame(*store);
        // The saved layout must differ from the default one, or the checks at the end could not
        // tell a restored layout from a rejected one.
        frame->addDockWidget(Qt::LeftDockWidgetArea, frame->Panes().ById(kBsfnPane));
        frame->close();
    }
    SavedLayout saved = *store->ReadLayout();
    // Each row spoils a single part of a layout that is otherwise good: the first makes the
    // version one too high and keeps the state, the second keeps the version and makes the state
    // unreadable. Either fault alone must lead to the default layout.
    if (otherVersion)
        saved.m_version = CMainFrame::kLayoutVersion + 1;
    else
        saved.m_state = "not a window state";
    // This has to come after the first frame is gone, or the layout saved on closing could replace
    // the spoiled one.
    store->WriteLayout(saved);

    auto frame = test::ShownFrame(*store);
    QCOMPARE(frame->dockWidgetArea(frame->Panes().ById(kBsfnPane)), Qt::BottomDockWidgetArea);
    QCOMPARE(TabsWith(*frame, "BSFN Calls"), kFirstStartTabs);
    QCOMPARE(CurrentTabWith(*frame, "BSFN Calls"), QString("BSFN Calls"));
}

void MainFrameTest::clearAnalysisPanes() {
    test::CTempSettings temp;
    auto store = temp.Store();
    auto frame = test::ShownFrame(*store);
    CPaneSet& panes = frame->Panes();
    const QList<int> withHeader{kBsfnPane, kSqlPane, kCachePane, kLongTasksPane, kErrorsPane};
    // Every header gets a text first, so that an empty one after the clearing shows that it was
    // emptied and not that it was never filled.
    for (int id : withHeader)
        panes.Result(id)->SetHeaderText(" Process: 4711");
    QVERIFY(!panes.Result(kTimingGapsPane)->HasHeader());
    QCOMPARE(panes.ById(kProcessesPane), panes.Processes());  // a list of its own, no header
    panes.RawData()->SetText("last message");

    frame->ClearAnalysisPanes();
    for (int id : withHeader)
        QCOMPARE(panes.Result(id)->HeaderText(), QString());
    // Raw Data is left out of the clearing and keeps its last message.
    QCOMPARE(panes.RawData()->Text(), QString("last message"));
}

void MainFrameTest::dockingMenuListsEveryBarAndPane() {
    test::CTempSettings temp;
    auto store = temp.Store();
    auto frame = test::ShownFrame(*store);
    // A closed pane must stay in the menu, only unchecked, so that the user can bring it back from
    // there.
    frame->Panes().ById(kFindPane)->close();
    QMenu* menu = frame->Menus().DockingMenu();
    // The signal is sent by hand, so that whatever is connected to the opening of the menu runs
    // without a popup, which would wait for the user.
    emit menu->aboutToShow();
    QStringList checked;
    QStringList unchecked;
    for (QAction* action : menu->actions()) {
        // Separators and plain commands have no shown or hidden state to compare; the one for
        // customizing is looked for separately at the end.
        if (!action->isCheckable()) continue;
        (action->isChecked() ? checked : unchecked).append(action->text());
    }
    QCOMPARE(checked, QStringList({"Standard", "Cache Browser", "JDE Processes", "Raw Data",
                                   "SQL Table Access", "Cache Details", "BSFN Calls", "Long Tasks",
                                   "Errors/Warnings", "Timing Gaps", "Timeline"}));
    QCOMPARE(unchecked, QStringList({"Find"}));
    QVERIFY(menu->actions().contains(frame->Action(ID_VIEW_CUSTOMIZE)));
}

void MainFrameTest::paneModels() {
    test::CTempSettings temp;
    auto store = temp.Store();
    auto frame = test::ShownFrame(*store);
    for (QTreeView* view : frame->findChildren<QTreeView*>()) {
        // The tester checks the model's consistency as soon as it is constructed, and in this mode
        // a violation counts as a failure of the running test.
        QAbstractItemModelTester tester(view->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(view->model()->rowCount(), 0);
        // The columns must be there even without rows, so that an empty pane still shows its
        // header.
        QVERIFY(view->model()->columnCount() > 0);
    }
    QCOMPARE(frame->Panes()
                 .Result(kBsfnPane)
                 ->Content()
                 ->model()
                 ->headerData(1, Qt::Horizontal)
                 .toString(),
             QString("Calls"));
    // No sort mark before the user clicks a header.
    QCOMPARE(frame->Panes().Result(kBsfnPane)->Content()->header()->sortIndicatorSection(), -1);
}

QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
