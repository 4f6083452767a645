/*
 * Drives the main window through the life of a log document: opening, failing, cancelling,
 * analyzing again, selecting nodes, switching between documents and starting with a file on the
 * command line. Tests that need a window build their own fixture or application with its own
 * temporary settings, so no state passes from one test to the next. A load started through the
 * router, a command or the command line ends later, on the event loop, so these tests poll a flag,
 * an outcome or a count before they check the result. Small helpers flatten trees, menus and pane
 * headers into string lists, so that one comparison covers text, number and order.
 */
#include "TestSupport.h"

#include "app/Commands.h"
#include "dialogs/WindowsDialog.h"
#include "documents/DocumentArea.h"
#include "documents/LogDocument.h"
#include "frame/Actions.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "frame/SondarApp.h"
#include "model/LogModel.h"
#include "models/ThreadTreeModel.h"
#include "panes/FindPane.h"
#include "panes/PaneSet.h"
#include "panes/ResultPane.h"
#include "platform/ByteSource.h"
#include "resources/ImageStrips.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>
#include <optional>
#include <string>

using namespace sondar;
using namespace sondar::gui;
using test::kJasSample;
using test::kKernelSample;

// Qt Test calls the private slots in the order they are declared, with initTestCase once before
// the rest. A slot ending in _data is not a test itself: it fills the table for the test of the
// same name, which then runs once per row.
class DocumentTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitResources(); }
    void kernelLogOpens();
    void jasLogShowsItsUsers();
    void failedOpens_data();
    void failedOpens();
    void cancelledOpenDiscardsTheDocument();
    void cancelledAnalyzeKeepsTheDocument();
    void relativePathIsMadeFull();
    void aLogCutWhileItLoadsSaysSo();
    void contextMenusAndTheRightButton();
    void selectionPointsThePanesAtTheNode();
    void switchingDocumentsRefillsThePanes();
    void commandLineFileThatCannotOpenEndsStartUp();
    void commandLineFileLoadsWithTheSavedAnalysisSettings();
    void durationText_data();
    void durationText();
};

namespace {

using Fixture = test::CFrameFixture;

// Walks column 0 depth first. Each return from the recursion puts two more spaces before the
// child's labels, so the indent shows the depth: a process with one thread gives "Process - ..."
// and then "  Thread - ...". A row without children has a row count of 0, which ends the
// recursion.
QStringList Labels(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    QStringList labels;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        labels.append(index.data().toString());
        for (const QString& child : Labels(model, index))
            labels.append("  " + child);
    }
    return labels;
}

}  // namespace

void DocumentTest::kernelLogOpens() {
    Fixture f;
    QVERIFY(f.Open(kKernelSample));
    CLogDocument* document = f.frame->Router().Active();
    QVERIFY(document);
    QCOMPARE(f.frame->windowTitle(), kKernelSample + " - Sondar");
    QCOMPARE(f.Menus(), QStringList({"&File", "Session", "Tools", "&View", "&Window", "&Help"}));
    QCOMPARE(f.frame->Documents().DocumentCount(), 1);
    QVERIFY(f.notifier.m_texts.isEmpty());
    QCOMPARE(f.store->RecentFiles(), QStringList({kKernelSample}));

    // One node per process, its threads under it, in the model's order.
    const CLogModel& model = document->Doc().Model();
    CThreadTreeModel& tree = document->Frame()->ThreadView()->Tree();
    // The tester checks the rules of QAbstractItemModel, such as matching index and parent, now
    // and again whenever the model signals a change. In QtTest mode a broken rule fails the
    // running test instead of passing with a log line.
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(tree.rowCount(), int(model.m_processes.size()));
    // Both patterns are anchored, so extra text on either side fails. The thread pattern begins
    // with the two spaces that Labels adds for one level, which is also how the loop tells threads
    // from processes.
    const QRegularExpression process(R"(^Process - \d+ \(\d+\.\d{6}\)$)");
    const QRegularExpression thread(R"(^  Thread - \d+ \(\d+\.\d{6}\)$)");
    int threads = 0;
    for (const QString& label : Labels(tree)) {
        QVERIFY2(process.match(label).hasMatch() || thread.match(label).hasMatch(),
                 qPrintable(label));
        // The bool counts as 1 for an indented label and 0 otherwise, so the sum is the number of
        // threads shown.
        threads += label.startsWith("  ");
    }
    int modelThreads = 0;
    for (const auto& p : model.m_processes)
        modelThreads += int(p->m_threads.size());
    QCOMPARE(threads, modelThreads);
    QCOMPARE(tree.index(0, 0).data().toString(),
             QStringLiteral("Process - %1 (%2)")
                 .arg(model.m_processes[0]->m_pid)
                 .arg(DurationText(model.m_processes[0]->m_start, model.m_processes[0]->m_end)));
    // QPixmap has no equality operator. Copies that share their pixel data have the same
    // cacheKey(), so a match shows that the row carries the strip's own image, not one that merely
    // looks like it.
    QCOMPARE(tree.index(0, 0).data(Qt::DecorationRole).value<QPixmap>().cacheKey(),
             StripImage(Strip::Entries, 9).cacheKey());
    // Both views paint once the load is shown.
    QVERIFY(document->Frame()->ThreadView()->updatesEnabled());
    // A view left with updates disabled would hold all its rows and still draw nothing, which
    // checks on the model alone cannot notice.
    QVERIFY(document->Frame()->DetailView()->updatesEnabled());
}

void DocumentTest::jasLogShowsItsUsers() {
    Fixture f;
    QVERIFY(f.Open(kJasSample));
    CThreadTreeModel& tree = f.frame->Router().Active()->Frame()->ThreadView()->Tree();
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList users = Labels(tree);
    // With a single row the order check below would hold whatever the model did.
    QVERIFY(users.size() >= 2);
    QVERIFY(users.contains("SYSTEM LEVEL"));
    // QStringList::sort() is case-sensitive by default, so the expected order puts capitals before
    // lower-case letters.
    QStringList sorted = users;
    sorted.sort();
    QCOMPARE(users, sorted);  // the model keeps its users in name order
    for (int row = 0; row < tree.rowCount(); ++row) {
        const QModelIndex index = tree.index(row, 0);
        // Users are leaves, so Labels adds no indented lines for them and the sorted comparison
        // above covers top-level names alone.
        QCOMPARE(tree.hasChildren(index), false);
        const int image = index.data().toString() == "SYSTEM LEVEL" ? 14 : 13;
        QCOMPARE(index.data(Qt::DecorationRole).value<QPixmap>().cacheKey(),
                 StripImage(Strip::Entries, image).cacheKey());
    }
}

void DocumentTest::failedOpens_data() {
    QTest::addColumn<QByteArray>("content");  // null: no file at all
    QTest::addColumn<QString>("message");
    QTest::newRow("no such file") << QByteArray() << "Failed to open file.";
    QTest::newRow("neither format")
        << QByteArray("just some text\nand more\n") << "Error: Cannot determine tracing log format";
    // QByteArray("") is empty but not null, while QByteArray() is null. The test decides with
    // isNull(), so this row writes a file of zero bytes and the first row writes none; isEmpty()
    // would merge the two cases.
    QTest::newRow("empty file") << QByteArray("") << "Error: Cannot determine tracing log format";
}

void DocumentTest::failedOpens() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    Fixture f;
    const QString path = f.temp.Path("some.log");
    if (!content.isNull()) {
        // The QFile lives in this block so that its destructor flushes and closes the file before
        // the load reads it. Kept alive longer, it could still hold the bytes in its buffer.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QVERIFY(!f.Open(path));
    QCOMPARE(f.notifier.m_texts, QStringList({message}));
    // The path belongs to the details; the message itself was compared word for word above and has
    // no path in it.
    QVERIFY(f.notifier.m_details.front().contains(path));
    QCOMPARE(f.frame->Documents().DocumentCount(), 0);
    // Without a document the menu bar lacks "Session" and "&Window", the two that kernelLogOpens
    // finds in addition.
    QCOMPARE(f.Menus(), QStringList({"&File", "Tools", "&View", "&Help"}));
    QVERIFY(f.store->RecentFiles().isEmpty());
}

void DocumentTest::cancelledOpenDiscardsTheDocument() {
    Fixture f;
    // Empty means that the callback has not run yet, which no real outcome can be mistaken for,
    // Cancelled included.
    std::optional<OpenOutcome> shown;
    f.frame->Router().Open(kKernelSample, [&shown](OpenOutcome o) { shown = o; });
    // Open() returns while the load is pending. The event loop has not run since, so the outcome
    // cannot have been delivered and the cancel below comes first.
    QCOMPARE(f.frame->Router().PendingCount(), 1);
    // Cancelled before the outcome can arrive: whatever was read is dropped.
    f.frame->Router().Pending(0)->CancelLoad();
    // The macro runs the event loop while it polls, and that is what lets the outcome arrive.
    QTRY_VERIFY_WITH_TIMEOUT(shown.has_value(), 10000);
    QCOMPARE(*shown, OpenOutcome::Cancelled);
    QCOMPARE(f.frame->Router().PendingCount(), 0);
    QCOMPARE(f.frame->Documents().DocumentCount(), 0);
    QVERIFY(f.notifier.m_texts.isEmpty());
    QCOMPARE(f.frame->windowTitle(), QString("Sondar"));
}

// Cancelling a second read differs from cancelling a first open: the document stays active and
// Analyzed is still emitted, so the signal marks the end of the load here as well. The last check
// compares the tree with the model rather than with a fixed number, because how far the read got
// before the cancel is not known.
void DocumentTest::cancelledAnalyzeKeepsTheDocument() {
    Fixture f;
    QVERIFY(f.Open(kKernelSample));
    CLogDocument* document = f.frame->Router().Active();
    bool analyzed = false;
    connect(document, &CLogDocument::Analyzed, this, [&analyzed] { analyzed = true; });
    f.frame->Action(ID_ANALYZE)->trigger();
    // The command returns with the load still running; otherwise there would be nothing to cancel.
    QVERIFY(document->Loading());
    document->CancelLoad();
    QTRY_VERIFY_WITH_TIMEOUT(analyzed, 10000);
    QVERIFY(!document->Loading());
    QCOMPARE(f.frame->Router().Active(), document);
    QCOMPARE(f.frame->Documents().DocumentCount(), 1);
    QVERIFY(f.notifier.m_texts.isEmpty());
    // Whatever was read stays on show, with its tree.
    QCOMPARE(document->Frame()->ThreadView()->Tree().rowCount(),
             int(document->Doc().Model().m_processes.size()));
}

void DocumentTest::relativePathIsMadeFull() {
    Fixture f;
    // The fixture works in its own temporary directory.
    QVERIFY(QFile::copy(kKernelSample, f.temp.Path("here.log")));
    CLogDocument* document = f.Open("here.log");
    QVERIFY(document);
    // The expected path is made from the temporary directory, not from the bare name. The title
    // and the recent-file list must both hold the absolute form, which still names the same file
    // after the working directory changes.
    const QString full = QFileInfo(f.temp.Path("here.log")).absoluteFilePath();
    QCOMPARE(document->Title(), full);
    QCOMPARE(f.store->RecentFiles(), QStringList({full}));

    // "Analyze" hands the focus to the thread tree.
    bool analyzed = false;
    connect(document, &CLogDocument::Analyzed, this, [&analyzed] { analyzed = true; });
    // The focus is moved away first. If the thread tree already had it, the final check would pass
    // without the command doing anything.
    document->Frame()->DetailView()->setFocus();
    f.frame->Action(ID_ANALYZE)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(analyzed, 10000);
    QTRY_VERIFY(document->Frame()->ThreadView()->hasFocus());
}

namespace {
// The sample log, read as from a file another program cut while it was read
// (when `cut`), or whole.
LoadOptions ServedSample(bool cut) {
    // Passes reading, rewinding and size on to a source in memory and answers Changed() with a
    // fixed value. The loader therefore gets the complete text and is still told that the file
    // changed, with no need to time a real write against the read.
    class Served final : public ByteSource {
    public:
        Served(std::string bytes, bool cut) : m_bytes(std::move(bytes)), m_cut(cut) {}
        long Read(char* buffer, std::size_t n) override { return m_bytes.Read(buffer, n); }
        bool Rewind() override { return m_bytes.Rewind(); }
        std::uint64_t Size() const override { return m_bytes.Size(); }
        bool Changed() const override { return m_cut; }

    private:
        MemorySource m_bytes;
        bool m_cut;
    };
    QFile file(kKernelSample);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    LoadOptions options;
    // The lambda owns a copy of the text and makes a new source on each call, so a later load
    // starts at the beginning again. It ignores its arguments, which is why the test can open a
    // path where no file was ever written.
    options.openFile = [text = bytes.toStdString(), cut](const std::string&, std::string&) {
        return std::unique_ptr<ByteSource>(std::make_unique<Served>(text, cut));
    };
    return options;
}
}  // namespace

// The title and the status bar say that the model shown is not the whole
// file, until a load reads it whole; the recent-file list keeps the path.
void DocumentTest::aLogCutWhileItLoadsSaysSo() {
    Fixture f;
    const QString path = f.temp.Path("cut.log");
    std::optional<OpenOutcome> outcome;
    f.frame->Router().Open(
        path, [&outcome](OpenOutcome o) { outcome = o; }, ServedSample(true));
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
    // A file that changed during the read counts as shown, not as failed: the document opens and
    // the warning goes to the title and the status bar.
    QCOMPARE(*outcome, OpenOutcome::Shown);
    CLogDocument* document = f.frame->Router().Active();
    QVERIFY(document);
    QCOMPARE(document->Title(), path + " (changed while reading)");
    QCOMPARE(f.frame->windowTitle(), path + " (changed while reading) - Sondar");
    QCOMPARE(f.frame->statusBar()->currentMessage(), path + ": changed while reading");
    QCOMPARE(f.store->RecentFiles(), QStringList({path}));
    QVERIFY(f.notifier.m_texts.isEmpty());  // no box

    bool analyzed = false;
    connect(document, &CLogDocument::Analyzed, this, [&analyzed] { analyzed = true; });
    // Replaces just the opener and leaves the document's other options as they are. The next
    // Analyze reads through it, gets a source that reports no change, and the suffix goes from the
    // title.
    document->Doc().m_options.openFile = ServedSample(false).openFile;
    f.frame->Action(ID_ANALYZE)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(analyzed, 10000);
    QCOMPARE(document->Title(), path);
    // A null QString compares equal to an empty one, so this asks for no message at all.
    QCOMPARE(f.frame->statusBar()->currentMessage(), QString());
}

namespace {
// The texts of the popup a context menu event opens on `view`, or none.
QStringList ContextMenuOf(QAbstractItemView& view, const QModelIndex& index,
                          QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse) {
    QStringList items;
    // The timer is set before the event is sent because a popup run in its own event loop keeps
    // sendEvent() from returning. The timer then fires inside that loop, reads the menu and closes
    // it, which lets the call return.
    QTimer::singleShot(0, [&items] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // The title goes first and the entries follow, so {"Process", "Compare With..."} means
            // a menu titled Process with one enabled entry.
            items.append(menu->title());
            for (QAction* action : menu->actions())
                items.append(action->text() + (action->isEnabled() ? "" : " (off)"));
            menu->close();
        }
    });
    // visualRect() is in viewport coordinates, so the event goes to the viewport and not to the
    // view. The row must be visible: a row under a collapsed parent has an empty rectangle and no
    // useful centre.
    const QPoint at = view.visualRect(index).center();
    QContextMenuEvent event(reason, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &event);
    // The wait also matters for `items`, which the lambda holds by reference: the timer has to
    // fire before this function returns.
    QTest::qWait(10);  // lets the timer run when no menu opened
    return items;
}
}  // namespace

void DocumentTest::contextMenusAndTheRightButton() {
    Fixture f;
    CLogDocument* document = f.Open(kKernelSample);
    QVERIFY(document);
    CThreadView& tree = *document->Frame()->ThreadView();
    const QModelIndex process = tree.Tree().index(0, 0);
    const QModelIndex thread = tree.Tree().index(0, 0, process);
    QVERIFY(thread.isValid());

    // A process node offers only the comparison, and the right button leaves it unselected.
    QTest::mousePress(tree.viewport(), Qt::RightButton, {}, tree.visualRect(process).center());
    QVERIFY(!tree.Selected());
    QCOMPARE(ContextMenuOf(tree, process), QStringList({"Process", "Compare With..."}));

    QTest::mousePress(tree.viewport(), Qt::RightButton, {}, tree.visualRect(thread).center());
    QVERIFY(tree.Selected());
    QVERIFY(tree.Selected()->As<CThread>());
    QCOMPARE(ContextMenuOf(tree, thread),
             QStringList({"Thread", "Write Message", "Compare With..."}));

    // The menu key asks about the current node, wherever the mouse is.
    tree.setCurrentIndex(process);
    // The position lies on the thread while the process is current. A menu chosen by position
    // would contain "Write Message" and fail here.
    QCOMPARE(ContextMenuOf(tree, thread, QContextMenuEvent::Keyboard),
             QStringList({"Process", "Compare With..."}));
    tree.setCurrentIndex(thread);
    QCOMPARE(ContextMenuOf(tree, process, QContextMenuEvent::Keyboard),
             QStringList({"Thread", "Write Message", "Compare With..."}));

    // In the detail view only a parameter group or line has the Copy menu.
    CDetailView& detail = *document->Frame()->DetailView();
    const QModelIndex event = detail.model()->index(0, 0);
    const QModelIndex call = detail.model()->index(0, 0, detail.model()->index(0, 0, event));
    const QModelIndex parms = detail.model()->index(0, 0, call);
    // Confirms that first child under first child really leads to a parameter group. If the
    // sample's tree had another shape, the test would stop here and not at a puzzling menu
    // mismatch.
    QCOMPARE(parms.data().toString(), QString("PARMS IN"));
    // Opens the branches so that the nested rows have rectangles to aim at.
    detail.expandAll();
    QCOMPARE(ContextMenuOf(detail, call), QStringList());
    QCOMPARE(ContextMenuOf(detail, parms), QStringList({"Copy", "Copy Parms"}));
    detail.setCurrentIndex(detail.model()->index(1, 0, parms));
    QCOMPARE(ContextMenuOf(detail, call, QContextMenuEvent::Keyboard),
             QStringList({"Copy", "Copy Parms"}));
}

namespace {
// Goes through the selection model, so selectionChanged is emitted as it would be for a click.
// ClearAndSelect drops the earlier node first, and the current index stays where it was.
void Select(CLogDocument& document, const QModelIndex& index) {
    document.Frame()->ThreadView()->selectionModel()->select(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The order is fixed and the tests rely on it: the Cache Details header is third, the one that
// differs when a thread is selected. QStringList(5, text) in the tests stands for the same header
// in all five panes.
QStringList Headers(const CPaneSet& panes) {
    QStringList headers;
    for (int id : {kBsfnPane, kSqlPane, kCachePane, kLongTasksPane, kErrorsPane})
        headers.append(panes.Result(id)->HeaderText());
    return headers;
}

}  // namespace

void DocumentTest::selectionPointsThePanesAtTheNode() {
    Fixture f;
    QVERIFY(f.Open(kKernelSample));
    CLogDocument& document = *f.frame->Router().Active();
    CThreadTreeModel& tree = document.Frame()->ThreadView()->Tree();
    // These references point into the document's model, so they hold only while it is neither
    // loaded again nor closed; this test does neither.
    const CProcess& process = *document.Doc().Model().m_processes[0];
    const CThread& thread = *process.m_threads[0];
    const QString pid = QString::number(process.m_pid);
    const QString tid = QString::number(thread.m_tid);

    Select(document, tree.index(0, 0));
    QVERIFY(document.Frame()->ThreadView()->ProcessSelected());
    QCOMPARE(f.frame->windowTitle(), kKernelSample + " - Process: " + pid + " - Sondar");
    QCOMPARE(Headers(f.frame->Panes()), QStringList(5, " Process: " + pid));

    // A thread leaves the Cache Details header as its process set it.
    Select(document, tree.index(0, 0, tree.index(0, 0)));
    QVERIFY(!document.Frame()->ThreadView()->ProcessSelected());
    QCOMPARE(document.Title(), kKernelSample + " - Process: " + pid + " Thread: " + tid);
    const QString both = " Process: " + pid + " Thread: " + tid;
    QCOMPARE(Headers(f.frame->Panes()), QStringList({both, both, " Process: " + pid, both, both}));
    QTreeView* hits = f.frame->Panes().Find()->Results();
    QCOMPARE(hits->model()->headerData(0, Qt::Horizontal).toString(), QString("Process"));
    QCOMPARE(hits->columnWidth(1), 60);

    // Clearing the selection empties the Cache Details header too, although moving from the
    // process to its thread left it alone.
    document.Frame()->ThreadView()->clearSelection();
    QCOMPARE(Headers(f.frame->Panes()), QStringList(5, QString()));
}

void DocumentTest::switchingDocumentsRefillsThePanes() {
    Fixture f;
    QVERIFY(f.Open(kKernelSample));
    CLogDocument* kernel = f.frame->Router().Active();
    Select(*kernel, kernel->Frame()->ThreadView()->Tree().index(0, 0));
    QVERIFY(f.Open(kJasSample));
    CLogDocument* jas = f.frame->Router().Active();
    QCOMPARE(Headers(f.frame->Panes()), QStringList(5, QString()));  // nothing selected there yet

    CThreadTreeModel& users = jas->Frame()->ThreadView()->Tree();
    Select(*jas, users.index(0, 0));
    const QString user = users.index(0, 0).data().toString();
    QCOMPARE(Headers(f.frame->Panes()), QStringList(5, " User: " + user));
    QCOMPARE(f.frame->windowTitle(), kJasSample + " - User: " + user + " - Sondar");
    // Fetched once and used again after the switch below: the Find pane keeps its list and changes
    // the headings when another document becomes active.
    QTreeView* hits = f.frame->Panes().Find()->Results();
    QCOMPARE(hits->model()->headerData(0, Qt::Horizontal).toString(), QString("User"));
    // A hidden column also reports width 0, so no second column shows for users, while for
    // processes it is 60 wide.
    QCOMPARE(hits->columnWidth(1), 0);

    // No node is selected again after this, so the headers and the title must come from the
    // selection the kernel document kept.
    f.frame->Documents().Activate(kernel->Frame());
    const QString pid = QString::number(kernel->Doc().Model().m_processes[0]->m_pid);
    QCOMPARE(Headers(f.frame->Panes()), QStringList(5, " Process: " + pid));
    QCOMPARE(f.frame->windowTitle(), kKernelSample + " - Process: " + pid + " - Sondar");
    QCOMPARE(hits->model()->headerData(0, Qt::Horizontal).toString(), QString("Process"));
}

void DocumentTest::commandLineFileThatCannotOpenEndsStartUp() {
    test::CTempSettings temp;
    auto store = temp.Store();
    test::CRecordingNotifier notifier;
    test::CFakeLoader loader;
    loader.m_present = QStringList{"libE1Agent.so", "libjdekrnl.so"};
    loader.m_symbols = QStringList{"JDEGetSetProcInfo", "FormatMathNumeric"};
    CSondarApp app(notifier, loader, *store);
    // Start-up succeeds although the file is missing, because the load ends later. The failure
    // then shows in StartFailed() and in the recorded message. As in argv, the program name comes
    // first and the file second.
    QVERIFY(app.InitInstance({"sondar", temp.Path("missing.log")}));
    QTRY_VERIFY_WITH_TIMEOUT(app.StartFailed(), 10000);
    QCOMPARE(notifier.m_texts, QStringList({"Failed to open file."}));

    CSondarApp good(notifier, loader, *store);
    QVERIFY(good.InitInstance({"sondar", kKernelSample}));
    QTRY_COMPARE_WITH_TIMEOUT(good.MainFrame()->Documents().DocumentCount(), 1, 10000);
    QVERIFY(!good.StartFailed());

    // A load the user cancels is no failure: the empty frame stays.
    CSondarApp cancelled(notifier, loader, *store);
    QVERIFY(cancelled.InitInstance({"sondar", kKernelSample}));
    cancelled.MainFrame()->Router().Pending(0)->CancelLoad();
    // Waits on the pending count, since the document count is 0 from the start and would end the
    // wait at once.
    QTRY_COMPARE_WITH_TIMEOUT(cancelled.MainFrame()->Router().PendingCount(), 0, 10000);
    QVERIFY(!cancelled.StartFailed());
    QCOMPARE(cancelled.MainFrame()->Documents().DocumentCount(), 0);
    QVERIFY(cancelled.MainFrame()->isVisible());
}

void DocumentTest::commandLineFileLoadsWithTheSavedAnalysisSettings() {
    // The file named at start reads with what the user chose, not the defaults.
    test::CTempSettings temp;
    // The temporary QSettings writes its change to the file when it is destroyed at the end of
    // this statement, before the store below is opened on it.
    QSettings(temp.IniPath(), QSettings::IniFormat).setValue("Workspace/CacheAnalysis", 0);
    auto store = temp.Store();
    // Loads first and changes one field, so that saving writes the other options back as they
    // were.
    CSondarSettings chosen = store->LoadSettings();
    chosen.m_analysis.m_threshold = 0.25f;
    store->SaveOptions(chosen);
    store->Sync();
    test::CRecordingNotifier notifier;
    test::CFakeLoader loader;
    CSondarApp app(notifier, loader, *store);
    QVERIFY(app.InitInstance({"sondar", kKernelSample}));
    QTRY_COMPARE_WITH_TIMEOUT(app.MainFrame()->Documents().DocumentCount(), 1, 10000);
    const CLogDocument* document = app.MainFrame()->Router().Active();
    QVERIFY(document);
    QCOMPARE(document->Doc().m_logPath, kKernelSample.toStdString());
    // 0.25 is exact in binary floating point, so a trip through the settings file need not round
    // it.
    QCOMPARE(document->Model()->Settings().m_threshold, 0.25f);
    QCOMPARE(document->Model()->Settings().m_cacheAnalysis, false);
    QVERIFY(!document->Model()->m_processes.empty());
    QCOMPARE(app.MainFrame()->windowTitle(), kKernelSample + " - Sondar");
}

void DocumentTest::durationText_data() {
    QTest::addColumn<qulonglong>("start");
    QTest::addColumn<qulonglong>("end");
    QTest::addColumn<QString>("text");
    // A start of 0 means the start is unknown, and the result is zero rather than 5.000000.
    QTest::newRow("no known start") << 0ull << 5000000ull << "0.000000";
    // The numbers are microseconds: 1500000 - 1000000 = 500000, shown as 0.500000.
    QTest::newRow("half a second") << 1000000ull << 1500000ull << "0.500000";
    QTest::newRow("zero padded to eight") << 1ull << 2500001ull << "2.500000";
    // 12250010 - 10 = 12250000 gives 12.250000, so the text grows when the seconds need a second
    // digit.
    QTest::newRow("two digits") << 10ull << 12250010ull << "12.250000";
}

void DocumentTest::durationText() {
    QFETCH(qulonglong, start);
    QFETCH(qulonglong, end);
    QFETCH(QString, text);
    QCOMPARE(DurationText(start, end), text);
}

// Supplies main() with a QApplication. The moc output is included after it because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(DocumentTest)
#include "DocumentTest.moc"
