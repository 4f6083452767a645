/*
 * Tests the processes pane on its own, without the program around it. init() registers a small
 * process table and the fake agent's answers, MakePane() wires a pane to them, and a test then
 * changes the table or an answer, refreshes or triggers a command, and reads back cells,
 * selection, messages and the recorded agent calls. The later tests go closer to the real thing: a
 * notifier that refreshes while its message is open, and a process table written as files, read by
 * the real lister and driven by the pane's own timer.
 */
#include "AgentSupport.h"
#include "TestSupport.h"

#include "models/ProcessRowsModel.h"
#include "panes/ProcessesPane.h"
#include "resources/ImageStrips.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMainWindow>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>

using namespace sondar;
using namespace sondar::gui;
using sondar::test::AddFake;
using sondar::test::FakeAgent;

// The helpers Column() and Select() dereference m_pane, which is empty until a test assigns it.
// There is no cleanup(): init() runs before each test and each data row and resets what the last
// one left.
class ProcessesPaneTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitResources(); }
    void init();
    void toolbarAndColumns();
    void rowsAndSelectionAcrossRefreshes();
    void withoutTheAgent();
    void toggleChangesOnlyTheTracingCell();
    void commandsNeedASelection();
    void clearFileTruncatesAndRefreshes();
    void aCompressedDebugFileIsNeitherAnalyzedNorCleared();
    void clearCaches_data();
    void clearCaches();
    void noRefreshWhileAMessageOfAnEarlierOneIsOpen();
    void unreadableProcessesThroughTimerTicks();
    void timer_data();
    void timer();

private:
    // With agent false the pane is never given the agent's function, as when its library is not
    // there.
    std::unique_ptr<CProcessesPane> MakePane(bool agent = true);
    QStringList Column(int column) const;
    void Select(std::initializer_list<int> rows);

    // Sets the refresh of the pane's settings.
    void SetRefresh(bool autoRefresh, int rate);

    // The pane is built on m_settings, holds the notifier's address and lists from m_processes, so
    // it is declared last and destroyed first.
    CProgramSettings m_settings;
    std::vector<ProcessImage> m_processes;
    gui::test::CRecordingNotifier m_notifier;
    std::unique_ptr<CProcessesPane> m_pane;
};

// Four processes, of which the default settings watch three: "bash" is there to be left out, and
// "FDA.EXE" to show that the capital spelling is listed as well. Rows 0, 1 and 2 are therefore
// processes 11, 13 and 14. The log paths do not exist, so a test that needs a real file registers
// its process again.
void ProcessesPaneTest::init() {
    FakeAgent::Reset();
    m_settings.SetSettings({});
    m_notifier = {};
    m_processes = {{11, "activconsole.exe"}, {12, "bash"}, {13, "fda.exe"}, {14, "FDA.EXE"}};
    AddFake(11, u"/no/such/jde_11.log", u"JDE", u"DV920", true);
    AddFake(13, u"/no/such/jde_13.log", u"PSFT", u"PY920");
    AddFake(14, u"/no/such/jde_14.log");
    m_pane.reset();
}

// Changes two values in a copy and leaves the other settings alone. A pane built afterwards starts
// with them; for one that already exists the timer test calls RestartTimer().
void ProcessesPaneTest::SetRefresh(bool autoRefresh, int rate) {
    CSondarSettings settings = m_settings.Settings();
    settings.m_autoRefresh = autoRefresh;
    settings.m_rate = rate;
    m_settings.SetSettings(settings);
}

std::unique_ptr<CProcessesPane> ProcessesPaneTest::MakePane(bool agent) {
    auto pane = std::make_unique<CProcessesPane>(m_settings, nullptr);
    pane->SetNotifier(&m_notifier);
    // Reads m_processes at each refresh, so a test changes the machine's table by assigning to it
    // between refreshes.
    pane->SetEnumerator([this] { return m_processes; });
    if (agent) pane->SetAgent({&sondar::test::FakeProcInfo});
    return pane;
}

QStringList ProcessesPaneTest::Column(int column) const {
    QStringList texts;
    for (int r = 0; r < m_pane->Rows().rowCount(); ++r)
        texts.append(m_pane->Rows().index(r, column).data().toString());
    return texts;
}

// Takes row positions, not process ids, and replaces the earlier selection. The Rows flag extends
// each index to its full row, without which selectedRows() would not report it. The current index
// is not moved.
void ProcessesPaneTest::Select(std::initializer_list<int> rows) {
    m_pane->List()->clearSelection();
    for (int r : rows)
        m_pane->List()->selectionModel()->select(
            m_pane->Rows().index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ProcessesPaneTest::toolbarAndColumns() {
    m_pane = MakePane();
    QCOMPARE(m_pane->windowTitle(), QString("JDE Processes"));
    // The buttons as the user tells them apart: prompt, tooltip and a picture
    // at the toolbar's size; each is the command the tests below trigger.
    QStringList buttons;
    for (QAction* action : m_pane->Toolbar()->actions()) {
        QVERIFY(!action->icon().pixmap(kImageSize).isNull());
        buttons.append(action->statusTip() + " / " + action->toolTip());
    }
    QCOMPARE(buttons,
             QStringList({"Analyze selected process / Analyze", "Refresh Process List / Refresh",
                          "Toggle Debug Tracing On or Off / Toggle Tracing",
                          "Clear Debug File / Clear File",
                          "Clears all caches for the process / Clear All Caches"}));
    const QList<QAction*> bar = m_pane->Toolbar()->actions();
    // Compares the action pointers, so each id is tied to the button at that place, whose texts
    // were checked above.
    QCOMPARE(m_pane->Command(ID_PROCESS_ANALYZE), bar[0]);
    QCOMPARE(m_pane->Command(ID_PROCESS_REFRESH), bar[1]);
    QCOMPARE(m_pane->Command(ID_PROCESS_TOGGLE_TRACING), bar[2]);
    QCOMPARE(m_pane->Command(ID_PROCESS_CLEAR_FILE), bar[3]);
    QCOMPARE(m_pane->Command(ID_PROCESS_CLEAR_CACHES), bar[4]);
    QVERIFY(!m_pane->Toolbar()->isMovable());

    QStringList titles;
    QList<int> widths;
    for (int c = 0; c < m_pane->Rows().columnCount(); ++c) {
        titles.append(m_pane->Rows().headerData(c, Qt::Horizontal).toString());
        widths.append(m_pane->List()->columnWidth(c));
    }
    QCOMPARE(titles, QStringList({"Process", "Image Name", "Tracing", "Debug File",
                                  "File Size (Bytes)", "User", "Env."}));
    QCOMPARE(widths, QList<int>({100, 120, 100, 300, 100, 100, 100}));
    QCOMPARE(m_pane->List()->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(m_pane->List()->selectionBehavior(), QAbstractItemView::SelectRows);
}

void ProcessesPaneTest::rowsAndSelectionAcrossRefreshes() {
    m_pane = MakePane();
    // Attached before the first refresh, it checks the model's signals and indexes through every
    // later change and reports a breach as a failure of this test.
    QAbstractItemModelTester tester(&m_pane->Rows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_pane->Refresh();
    QCOMPARE(Column(0), QStringList({"11", "13", "14"}));
    QCOMPARE(Column(1), QStringList({"activconsole.exe", "fda.exe", "FDA.EXE"}));
    QCOMPARE(Column(2), QStringList({"On", "Off", "Off"}));
    QCOMPARE(Column(3),
             QStringList({"/no/such/jde_11.log", "/no/such/jde_13.log", "/no/such/jde_14.log"}));
    // "-1" is the size shown for a log that does not exist.
    QCOMPARE(Column(4), QStringList({"-1", "-1", "-1"}));
    QCOMPARE(Column(5), QStringList({"JDE", "PSFT", ""}));
    QCOMPARE(Column(6), QStringList({"DV920", "PY920", ""}));

    // Two rows selected; the first process ends and a new one comes before them.
    Select({0, 2});
    // Process 11 ends, 15 is new, and 13 and 14 change places. The selection was rows 0 and 2,
    // that is processes 11 and 14; process 14 is now in row 1, so that row alone must be selected.
    // A selection kept by position would give rows 0 and 2 again.
    m_processes = {{15, "utbrowse.exe"}, {14, "FDA.EXE"}, {13, "fda.exe"}};
    m_pane->Refresh();
    QCOMPARE(Column(0), QStringList({"15", "14", "13"}));
    QModelIndexList selected = m_pane->List()->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.front().row(), 1);
    QVERIFY(m_pane->Entries().Find(11) == nullptr);

    Select({1, 2});
    m_pane->Refresh();
    selected = m_pane->List()->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 2);
    // Select() leaves the current index alone, so it is the refresh that makes the last selected
    // row current.
    QCOMPARE(m_pane->List()->currentIndex().row(), 2);
}

// The fakes of init() are still registered, with tracing on for process 11, so "Off" and
// "Undetermined" show that the pane does not ask them. The processes are listed all the same,
// because the list comes from the enumerator.
void ProcessesPaneTest::withoutTheAgent() {
    m_pane = MakePane(false);
    m_pane->Refresh();
    QCOMPARE(Column(0), QStringList({"11", "13", "14"}));
    QCOMPARE(Column(2), QStringList({"Off", "Off", "Off"}));
    QCOMPARE(Column(3), QStringList({"Undetermined", "Undetermined", "Undetermined"}));
    QCOMPARE(Column(4), QStringList({"-1", "-1", "-1"}));
    QCOMPARE(Column(5), QStringList({"", "", ""}));
    // Toggle Tracing does not call what is not there, and says nothing.
    Select({0});
    m_pane->Command(ID_PROCESS_TOGGLE_TRACING)->trigger();
    QCOMPARE(Column(2), QStringList({"Off", "Off", "Off"}));
    QVERIFY(FakeAgent::Get().m_calls.empty());
    QVERIFY(m_notifier.m_texts.isEmpty());
}

void ProcessesPaneTest::toggleChangesOnlyTheTracingCell() {
    m_pane = MakePane();
    m_pane->Refresh();
    QSignalSpy changed(&m_pane->Rows(), &QAbstractItemModel::dataChanged);
    // Of the two selected rows, 13 will accept the toggle and 14 will refuse it with code 6.
    FakeAgent::Get().m_processes[14].m_toggleResult = 6;
    Select({1, 2});
    m_pane->Command(ID_PROCESS_TOGGLE_TRACING)->trigger();
    QCOMPARE(Column(2), QStringList({"On", "On", "Off"}));
    // One signal whose two corners are the same cell, row 1 and column 2: nothing else is
    // repainted, and the refused row sends no signal.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.front().at(0).toModelIndex(), m_pane->Rows().index(1, 2));
    QCOMPARE(changed.front().at(1).toModelIndex(), m_pane->Rows().index(1, 2));
    QCOMPARE(m_notifier.m_texts, QStringList({"Error JDEGetSetProcInfo returned: 6"}));
    QVERIFY(!m_pane->Entries().Find(13)->m_tracing);  // until the next refresh reads it
}

void ProcessesPaneTest::commandsNeedASelection() {
    m_pane = MakePane();
    gui::test::CFunctionLoader loader;
    m_pane->SetLibraryLoader(&loader);
    int analyzed = 0;
    m_pane->SetAnalyzer([&analyzed](const QString&, const QString&, std::uint32_t) { ++analyzed; });
    m_pane->Refresh();
    // The refresh itself asks the agent about each process, so those calls are forgotten before
    // the commands are tried.
    FakeAgent::Get().m_calls.clear();
    for (int id : {ID_PROCESS_ANALYZE, ID_PROCESS_TOGGLE_TRACING, ID_PROCESS_CLEAR_FILE,
                   ID_PROCESS_CLEAR_CACHES})
        m_pane->Command(id)->trigger();
    QCOMPARE(analyzed, 0);
    QVERIFY(FakeAgent::Get().m_calls.empty());
    // Without a selection Clear All Caches does not even load its library.
    QVERIFY(loader.Loaded().isEmpty());

    QStringList targets;
    m_pane->SetAnalyzer([&targets](const QString& image, const QString& path, std::uint32_t pid) {
        targets.append(QString("%1 %2 %3").arg(image, path).arg(pid));
    });
    // Selected as 2 then 0, but the analyzer is called in row order: process 11 first, then 14.
    Select({2, 0});
    m_pane->Command(ID_PROCESS_ANALYZE)->trigger();
    QCOMPARE(targets, QStringList({"activconsole.exe /no/such/jde_11.log 11",
                                   "FDA.EXE /no/such/jde_14.log 14"}));
}

// The pane lists 11, 13, 14, 15 and 16, since "bash" is dropped; rows 0, 1, 3 and 4 are a missing
// log, a real file of 1,234 bytes, a folder and a device. Just the real file is emptied, and the
// others give one message each. Row 2 has a missing log too, but is not selected and so is not
// named.
void ProcessesPaneTest::clearFileTruncatesAndRefreshes() {
    gui::test::CTempSettings temp;
    const QString path = temp.Path("jde_13.log");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    file.close();
    AddFake(13, path.toStdU16String());
    // A folder and a device stand where a log should be: neither is opened.
    QVERIFY(QDir(temp.Path("")).mkdir("folder"));
    m_processes.push_back({15, "fda.exe"});
    m_processes.push_back({16, "fda.exe"});
    AddFake(15, temp.Path("folder").toStdU16String());
    AddFake(16, u"/dev/null");
    m_pane = MakePane();
    m_pane->Refresh();
    QCOMPARE(Column(4), QStringList({"-1", "1,234", "-1", "-1", "-1"}));
    Select({0, 1, 3, 4});
    m_pane->Command(ID_PROCESS_CLEAR_FILE)->trigger();
    QCOMPARE(QFileInfo(path).size(), 0);
    // The pane has refreshed by itself: the size goes from "1,234" to "0" with no Refresh() call
    // here, and the four rows stay selected.
    QCOMPARE(Column(4), QStringList({"-1", "0", "-1", "-1", "-1"}));
    QCOMPARE(m_pane->List()->selectionModel()->selectedRows().size(), 4);
    // The user asked: each file that could not be emptied is named with the reason.
    QCOMPARE(
        m_notifier.m_texts,
        QStringList({"Cannot clear the debug file /no/such/jde_11.log: No such file or directory",
                     "Cannot clear the debug file " + temp.Path("folder") + ": not a regular file",
                     "Cannot clear the debug file /dev/null: not a regular file"}));
}

void ProcessesPaneTest::aCompressedDebugFileIsNeitherAnalyzedNorCleared() {
    gui::test::CTempSettings temp;
    const QString packed = temp.Path("jde_13.log");
    QFile file(packed);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The length is passed because the fourth byte is zero, which a plain C string would end at.
    // The file is 4 + 100 = 104 bytes, the size checked at the end.
    file.write(QByteArray("\x1f\x8b\x08\x00", 4) + QByteArray(100, '\0'));  // gzip's magic
    file.close();
    AddFake(13, packed.toStdU16String());
    m_pane = MakePane();
    QStringList targets;
    m_pane->SetAnalyzer(
        [&targets](const QString&, const QString& path, std::uint32_t) { targets.append(path); });
    m_pane->Refresh();
    QAction* analyze = m_pane->Command(ID_PROCESS_ANALYZE);
    QAction* clear = m_pane->Command(ID_PROCESS_CLEAR_FILE);
    // Row 1 is process 13, the one with the packed log. The buttons follow the selection at once,
    // with no refresh in between, and their tooltips give the reason.
    Select({1});
    QVERIFY(!analyze->isEnabled());
    QVERIFY(!clear->isEnabled());
    QVERIFY2(analyze->toolTip().contains("compressed"), qPrintable(analyze->toolTip()));
    QVERIFY2(clear->toolTip().contains("compressed"), qPrintable(clear->toolTip()));
    // With a plain one beside it, the commands act on the plain one alone.
    Select({0, 1});
    QVERIFY(analyze->isEnabled());
    QCOMPARE(analyze->toolTip(), QString("Analyze"));
    QCOMPARE(clear->toolTip(), QString("Clear File"));
    analyze->trigger();
    // Both rows are selected, but the packed file is skipped; the missing log of process 11 is
    // still passed on, since the analyzer decides what to do with it.
    QCOMPARE(targets, QStringList({"/no/such/jde_11.log"}));
    clear->trigger();
    QCOMPARE(QFileInfo(packed).size(), 104);
}

// Three rows are selected in each case. A missing library or entry point ends the command at the
// first row, so there is one load, one message and no clear. When both are there the library is
// loaded again for each process: three loads and three calls, even though the last call fails.
void ProcessesPaneTest::clearCaches_data() {
    QTest::addColumn<bool>("library");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("loads");
    QTest::addColumn<int>("clears");
    QTest::newRow("no library") << false << true << QStringList{"Cannot Load E1Agent.DLL"} << 1
                                << 0;
    QTest::newRow("no entry point")
        << true << false << QStringList{"Get Proc address failed"} << 1 << 0;
    // Process 14 has no fake answer: its error is told and the next row goes on.
    QTest::newRow("both rows") << true << true << QStringList{"Error JDEClearCache returned: 5"}
                               << 3 << 3;
}

void ProcessesPaneTest::clearCaches() {
    QFETCH(bool, library);
    QFETCH(bool, entry);
    QFETCH(QStringList, messages);
    QFETCH(int, loads);
    QFETCH(int, clears);
    gui::test::CFunctionLoader loader;
    if (!library) loader.RemoveLibrary();
    if (!entry) loader.RemoveSymbol("JDEClearCacheProcessor");
    m_pane = MakePane();
    m_pane->SetLibraryLoader(&loader);
    m_pane->Refresh();
    // Forgotten only after the refresh, so the pane still has a row for process 14 while the agent
    // no longer knows it and answers 5.
    FakeAgent::Get().m_processes.erase(14);
    FakeAgent::Get().m_calls.clear();
    Select({0, 1, 2});
    m_pane->Command(ID_PROCESS_CLEAR_CACHES)->trigger();
    QCOMPARE(m_notifier.m_texts, messages);
    QCOMPARE(loader.Loaded().size(), loads);
    QCOMPARE(int(FakeAgent::Get().m_calls.size()), clears);
    for (const auto& [pid, mode] : FakeAgent::Get().m_calls)
        QCOMPARE(mode, -1);  // the second argument is always 1
}

// A notifier that, like a message box, lets events run while it is open:
// here the timer tick comes in the middle of the message.
class CTickingNotifier final : public INotifier {
public:
    // Keeps the text first and then refreshes from inside the call, while the pane's command is
    // still going through its rows. The view's length is passed on because a string_view need not
    // end in a zero. Without a pane it only records.
    void Notify(std::string_view text, std::string_view) override {
        m_texts.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
        if (m_pane) m_pane->Refresh();
    }
    CProcessesPane* m_pane = nullptr;
    QStringList m_texts;
};

// Both selected toggles fail, so two messages open in the middle of one command. Had the refresh
// inside the first one run, process 11 would have been gone and the rows shifted under the loop.
// The second message, with code 4 for process 13, shows that the loop went on, and the three
// unchanged rows show that the refresh was held back.
void ProcessesPaneTest::noRefreshWhileAMessageOfAnEarlierOneIsOpen() {
    m_pane = MakePane();
    CTickingNotifier ticking;
    ticking.m_pane = m_pane.get();
    m_pane->SetNotifier(&ticking);
    m_pane->Refresh();
    FakeAgent::Get().m_processes[11].m_toggleResult = 3;
    FakeAgent::Get().m_processes[13].m_toggleResult = 4;
    m_processes = {{13, "fda.exe"}};  // a refresh in a message would drop the other rows
    Select({0, 1});
    m_pane->Command(ID_PROCESS_TOGGLE_TRACING)->trigger();
    QCOMPARE(ticking.m_texts, QStringList({"Error JDEGetSetProcInfo returned: 3",
                                           "Error JDEGetSetProcInfo returned: 4"}));
    QCOMPARE(Column(0), QStringList({"11", "13", "14"}));
    // Once the boxes are closed, the next refresh runs.
    m_pane->Refresh();
    QCOMPARE(Column(0), QStringList({"13"}));
}

// The machine's table as files: the pane lists it through the real reader.
namespace {

// Writes one process folder in the layout of Linux's /proc. In "cmdline" a zero byte ends each
// argument; the "Uid:" line holds four ids, all filled from the one argument; and the start time
// is the 22nd field of "stat", which is why so many filler numbers stand before it.
void AddProcess(const QString& root, int pid, const QString& image, const QString& uid, int start) {
    const QString at = root + "/" + QString::number(pid);
    QVERIFY(QDir().mkpath(at));
    auto write = [&at](const char* name, const QString& text) {
        QFile file(at + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    };
    write("cmdline", image + QChar(0));
    write("status", QString("Name:\tx\nUid:\t%1\t%1\t%1\t%1\nGid:\t0\n").arg(uid));
    write("stat",
          QString("%1 (x) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 %2 1 2").arg(pid).arg(start));
}

// Hidden boxes are not counted: a QMessageBox object may exist without being on the screen.
int ModalBoxes() {
    int boxes = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) ++boxes;
    return boxes;
}

}  // namespace

void ProcessesPaneTest::unreadableProcessesThroughTimerTicks() {
    gui::test::CTempSettings temp;
    const QString root = temp.Path("proc");
    // 11 answers, 13 has no endpoint (a Wine client), 20 belongs to another user.
    AddProcess(root, 11, "C:\\e1\\activconsole.exe", "4242", 700);
    AddProcess(root, 13, "fda.exe", "4242", 701);
    AddProcess(root, 20, "activconsole.exe", "4243", 702);
    // The agent would answer for process 20, so its absence from the rows comes from the lister's
    // user id 4242 and not from a failed read.
    AddFake(20, u"/root/jde_20.log");
    FakeAgent::Get().m_processes[13].m_readResult = kAgentNoEndpoint;

    QMainWindow frame;
    // The pane is the frame's child: it must go first, whatever ends the test.
    const auto release = qScopeGuard([this] { m_pane.reset(); });
    frame.statusBar()->showMessage("Ready");
    // Set before the pane is built, because the pane starts its timer from these settings: one
    // tick a second.
    SetRefresh(true, 1);
    m_pane.reset(new CProcessesPane(m_settings, &frame));
    m_pane->SetNotifier(&m_notifier);
    m_pane->SetAgent({&sondar::test::FakeProcInfo});
    int ticks = 0;
    // Counts listings. The test never calls Refresh(), so the rows it reads come from refreshes
    // the pane runs by itself.
    m_pane->SetEnumerator([&ticks, root] {
        ++ticks;
        return ListProcesses(root.toStdString(), 4242);
    });
    QSignalSpy reported(m_pane.get(), &CProcessesPane::Reported);
    frame.show();
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 10000);

    QCOMPARE(Column(0), QStringList({"11", "13"}));
    QCOMPARE(Column(1), QStringList({"activconsole.exe", "fda.exe"}));
    QCOMPARE(Column(2), QStringList({"On", "no agent"}));
    const QString told =
        "Process 13 (fda.exe) cannot be read: no agent answers for it "
        "(JDEGetSetProcInfo returned 2)";
    QCOMPARE(m_pane->Rows().index(1, 3).data(Qt::ToolTipRole).toString(), told);
    QVERIFY(m_pane->Rows().index(0, 2).data(Qt::ToolTipRole).isNull());
    // Told once however many ticks met it, in the status bar, never in a box.
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.front().front().toString(), told);
    // Nothing in the test connects the signal to the bar: the pane was given the frame as its
    // parent, and the text gets there without further help.
    QCOMPARE(frame.statusBar()->currentMessage(), told);
    QVERIFY(m_notifier.m_texts.isEmpty());
    QCOMPARE(ModalBoxes(), 0);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // The row has no debug file to measure; the bar's word goes after a while.
    QCOMPARE(m_pane->Rows().index(1, 4).data().toString(), QString());
    QVERIFY(m_pane->Rows().index(0, 4).data().toString() != QString());
    // The report is shown for kReportShownMs, and 5 more seconds allow for a slow machine. The
    // ticks go on meanwhile, so an empty bar also shows that they do not report the process again.
    QTRY_VERIFY_WITH_TIMEOUT(frame.statusBar()->currentMessage().isEmpty(), kReportShownMs + 5000);
    QCOMPARE(m_pane->Rows().index(1, 2).data().toString(), QString("no agent"));

    // Toggle Tracing is asked for: its failure may answer with a message.
    Select({1});
    // Reading and toggling have separate results in the fake. The message carries the code, and
    // the reason goes into its details.
    FakeAgent::Get().m_processes[13].m_toggleResult = kAgentNoEndpoint;
    m_pane->Command(ID_PROCESS_TOGGLE_TRACING)->trigger();
    QCOMPARE(m_notifier.m_texts, QStringList({"Error JDEGetSetProcInfo returned: 2"}));
    QCOMPARE(m_notifier.m_details, QStringList({"no agent answers for it"}));
}

// The interval is in milliseconds, and -1 marks a timer that must not run. The rate is held
// between one second and one day: 0 and -5 both give 1000, while 86400 is the largest that is
// kept. Unlimited, 3,000,000 s would be 3,000,000,000 ms, above the 2,147,483,647 an int can hold.
void ProcessesPaneTest::timer_data() {
    QTest::addColumn<bool>("autoRefresh");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("interval");
    QTest::newRow("on, 10 s") << true << 10 << 10000;
    QTest::newRow("on, 0 s") << true << 0 << 1000;
    QTest::newRow("on, -5 s") << true << -5 << 1000;
    QTest::newRow("on, a day") << true << 86400 << 86400000;
    // More than a day would overflow the milliseconds and stop the timer.
    QTest::newRow("on, 3,000,000 s") << true << 3000000 << 86400000;
    QTest::newRow("on, largest") << true << 2147483647 << 86400000;
    QTest::newRow("off") << false << 10 << -1;
}

void ProcessesPaneTest::timer() {
    QFETCH(bool, autoRefresh);
    QFETCH(int, rate);
    QFETCH(int, interval);
    SetRefresh(autoRefresh, rate);
    m_pane = MakePane();
    QCOMPARE(m_pane->Timer().isActive(), interval > 0);
    if (interval > 0) QCOMPARE(m_pane->Timer().interval(), interval);
    // A property set on the timer object under this name, not the id that QTimer::timerId()
    // returns.
    QCOMPARE(m_pane->Timer().property("timerId").toInt(), 356);
    // The opposite setting is then applied to the same pane, so every row checks both ways: a
    // running timer must stop, and in the "off" row a stopped one must start.
    SetRefresh(!autoRefresh, rate);
    m_pane->RestartTimer();
    QCOMPARE(m_pane->Timer().isActive(), interval < 0);
}

// Supplies main() with the application object that the pane, the frame and their event loop need.
QTEST_MAIN(ProcessesPaneTest)
#include "ProcessesPaneTest.moc"
