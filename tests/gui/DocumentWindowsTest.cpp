/*
 * Checks what happens to several open documents: which one becomes active, how tabs split into
 * groups and merge again, and how the window list and the recent files follow. Each test opens the
 * sample logs through its own fixture and then acts through the frame's commands, menus or dialog,
 * as a user would. The order of opening matters, since lists, active document and recent files are
 * all compared by position.
 */
#include "TestSupport.h"

#include "app/Commands.h"
#include "dialogs/WindowsDialog.h"
#include "documents/DocumentArea.h"
#include "documents/LogDocument.h"
#include "frame/Actions.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "panes/PaneSet.h"
#include "panes/ResultPane.h"
#include "resources/ImageStrips.h"
#include "views/ChildFrame.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace sondar;
using namespace sondar::gui;
using test::kJasSample;
using test::kKernelSample;

// The document windows: closing, tab groups, the Windows dialog, the recent files.
class DocumentWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitResources(); }
    void closeAndCloseAll();
    void tabGroups();
    void windowsDialog();
    void documentListAtTheTabs();
    void recentFilesReopen();
};

namespace {

using Fixture = test::CFrameFixture;

}  // namespace

void DocumentWindowsTest::closeAndCloseAll() {
    Fixture f;
    QVERIFY(f.Open(kKernelSample));
    QVERIFY(f.Open(kJasSample));
    QCOMPARE(f.frame->Documents().DocumentCount(), 2);
    QCOMPARE(f.frame->windowTitle(), kJasSample + " - Sondar");
    QCOMPARE(f.store->RecentFiles(), QStringList({kJasSample, kKernelSample}));

    // No node was selected, so the header would be empty anyway. Text set by hand makes the check
    // after closing prove that the pane was really cleared.
    f.frame->Panes().Result(kBsfnPane)->SetHeaderText(" User: JDE");
    f.frame->Action(ID_FILE_CLOSE)->trigger();
    QCOMPARE(f.frame->Documents().DocumentCount(), 1);
    QCOMPARE(f.frame->Panes().Result(kBsfnPane)->HeaderText(), QString());
    QCOMPARE(f.frame->windowTitle(), kKernelSample + " - Sondar");

    // The kernel log is still open, so Close All has two documents to close.
    QVERIFY(f.Open(kJasSample));
    f.frame->Panes().Result(kSqlPane)->SetHeaderText(" Process: 4576");
    f.frame->Action(ID_CLOSE_ALL)->trigger();
    QCOMPARE(f.frame->Documents().DocumentCount(), 0);
    QVERIFY(f.frame->Router().Documents().empty());
    QCOMPARE(f.frame->Panes().Result(kSqlPane)->HeaderText(), QString());
    QCOMPARE(f.Menus(), QStringList({"&File", "Tools", "&View", "&Help"}));
    QCOMPARE(f.frame->windowTitle(), QString("Sondar"));
    QVERIFY(!f.frame->Action(ID_CLOSE_ALL)->isEnabled());
}

void DocumentWindowsTest::tabGroups() {
    Fixture f;
    CDocumentArea& area = f.frame->Documents();
    QAction* horizontal = f.frame->Action(ID_NEW_HORZ_TAB_GROUP);
    QAction* vertical = f.frame->Action(ID_NEW_VERT_TAB_GROUP);
    QVERIFY(!horizontal->isEnabled() && !vertical->isEnabled());  // the empty frame
    QVERIFY(f.Open(kKernelSample));
    QVERIFY(!horizontal->isEnabled() && !vertical->isEnabled());  // one tab: nothing to move
    CLogDocument* jas = f.Open(kJasSample);
    QVERIFY(horizontal->isEnabled() && vertical->isEnabled());

    horizontal->trigger();
    QCOMPARE(area.GroupCount(), 2);
    // The orientation is the axis along which the groups are laid out: a horizontal tab group lies
    // below the first one, hence Qt::Vertical.
    QCOMPARE(area.orientation(), Qt::Vertical);
    QCOMPARE(area.Group(1)->currentWidget(), jas->Frame());
    QCOMPARE(f.frame->Router().Active(), jas);
    // Each group holds one tab now, so no further group can be made.
    QVERIFY(!horizontal->isEnabled() && !vertical->isEnabled());

    // The same path opens a second document instead of activating the first, which gives the
    // active group two tabs and makes a further split possible.
    QVERIFY(f.Open(kKernelSample));  // joins the active group
    QCOMPARE(area.Group(1)->count(), 2);
    QVERIFY(horizontal->isEnabled());
    QVERIFY(!vertical->isEnabled());  // groups lie in one direction only

    // Closing the last tab of a group removes the group.
    f.frame->Router().Close(jas);
    // With the JAS log closed, the second kernel document is the last tab of its group and the
    // active one, so the command closes it. Of three documents the first kernel log remains.
    f.frame->Action(ID_FILE_CLOSE)->trigger();
    QCOMPARE(area.GroupCount(), 1);
    QCOMPARE(area.DocumentCount(), 1);
    QCOMPARE(f.frame->windowTitle(), kKernelSample + " - Sondar");
}

void DocumentWindowsTest::windowsDialog() {
    Fixture f;
    CLogDocument* kernel = f.Open(kKernelSample);
    QVERIFY(f.Open(kJasSample));
    QVERIFY(f.Open(kKernelSample));
    bool seen = false;
    // The steps are queued before the command because the modal dialog holds up trigger() until it
    // closes; they run inside its event loop. `seen` shows that they ran, since the lambda returns
    // early when there is no dialog.
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<CWindowsDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen = true;
        QCOMPARE(dialog->List()->count(), 3);
        QCOMPARE(dialog->List()->currentRow(), 2);  // the active one
        dialog->List()->setCurrentRow(1);           // the JAS log
        dialog->CloseSelected();
        QCOMPARE(dialog->List()->count(), 2);
        // The rows were kernel, JAS, kernel. With row 1 gone, row 0 is the first kernel document,
        // which was not the active one, so the final check proves a real switch.
        dialog->List()->setCurrentRow(0);
        dialog->ActivateSelected();
    });
    f.frame->Action(ID_WINDOW_MANAGER)->trigger();
    QVERIFY(seen);
    QCOMPARE(f.frame->Documents().DocumentCount(), 2);
    QCOMPARE(f.frame->Router().Active(), kernel);
}

void DocumentWindowsTest::documentListAtTheTabs() {
    Fixture f;
    CLogDocument* kernel = f.Open(kKernelSample);
    QVERIFY(f.Open(kJasSample));
    auto* list = f.frame->Documents().findChild<QToolButton*>("DocumentList");
    QVERIFY(list && list->isVisible());
    QMenu* menu = list->menu();
    // Sent by hand so that the menu can bring its entries up to date without popping up.
    emit menu->aboutToShow();
    QStringList items;
    for (QAction* action : menu->actions())
        items.append(action->text() + (action->isChecked() ? " *" : ""));
    QCOMPARE(items, QStringList({kKernelSample, kJasSample + " *"}));
    menu->actions().front()->trigger();
    QCOMPARE(f.frame->Router().Active(), kernel);
}

void DocumentWindowsTest::recentFilesReopen() {
    Fixture f;
    QVERIFY(f.Open(kJasSample));
    QVERIFY(f.Open(kKernelSample));
    f.frame->Action(ID_CLOSE_ALL)->trigger();

    // The File menu numbers the files, the most recent first, with the ids 57616 on.
    QMenu* file = f.frame->menuBar()->actions().front()->menu();
    QList<QAction*> recent;
    // The File menu holds other commands too; the id range picks out the recent files.
    for (QAction* action : file->actions())
        if (CommandIdOf(action) >= ID_FILE_MRU_FIRST && CommandIdOf(action) <= ID_FILE_MRU_LAST)
            recent.append(action);
    QCOMPARE(recent.size(), 2);
    QCOMPARE(recent[0]->text(), "&1 " + kKernelSample);
    QCOMPARE(CommandIdOf(recent[1]), ID_FILE_MRU_FIRST + 1);
    // Reopening the second entry moves it to the front: {kernel, JAS} becomes {JAS, kernel}.
    recent[1]->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(f.frame->Documents().DocumentCount(), 1, 10000);
    QCOMPARE(f.frame->windowTitle(), kJasSample + " - Sondar");
    QCOMPARE(f.store->RecentFiles(), QStringList({kJasSample, kKernelSample}));

    // A recent file that is gone says so and leaves the list.
    const QString gone = f.temp.Path("gone.log");
    QVERIFY(QFile::copy(kKernelSample, gone));
    QVERIFY(f.Open(gone));
    f.frame->Action(ID_CLOSE_ALL)->trigger();
    QVERIFY(QFile::remove(gone));
    QCOMPARE(f.store->RecentFiles().front(), gone);
    // Looks the entry up again by its id, because the pointers in `recent` were taken before the
    // list changed. The missing file was opened last, so it has the first id.
    for (QAction* action : file->actions())
        if (CommandIdOf(action) == ID_FILE_MRU_FIRST) action->trigger();
    // Waits on the list, since the document count is already 0 and would not show that the failed
    // load had ended.
    QTRY_COMPARE_WITH_TIMEOUT(f.store->RecentFiles(), QStringList({kJasSample, kKernelSample}),
                              10000);
    QCOMPARE(f.notifier.m_texts, QStringList({"Failed to open file."}));
    QCOMPARE(f.frame->Documents().DocumentCount(), 0);
}

QTEST_MAIN(DocumentWindowsTest)
#include "DocumentWindowsTest.moc"
