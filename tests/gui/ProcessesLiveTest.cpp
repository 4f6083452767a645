// End to end with the real agent library and the JDE program simulator: the
// pane lists a running simulator, toggles its tracing, empties its log and
// opens that log filtered to its process.

#include "LiveSupport.h"
#include "TestSupport.h"

#include "documents/LogDocument.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "frame/SondarApp.h"
#include "model/LogModel.h"
#include "models/ProcessRowsModel.h"
#include "panes/PaneSet.h"
#include "panes/ProcessesPane.h"
#include "resources/ImageStrips.h"
#include "views/ChildFrame.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace sondar;
using namespace sondar::gui;

class ProcessesLiveTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aRunningSimulatorInThePane();
    void aSimulatorOfAnotherRuntimeIsToldOnce();
};

namespace {

using test::CSimulator;

qint64 SizeOf(const QString& path) {
    return QFileInfo(path).size();
}

}  // namespace

void ProcessesLiveTest::initTestCase() {
    InitResources();
}

void ProcessesLiveTest::aRunningSimulatorInThePane() {
    // A runtime directory of the test's own: no other simulator's endpoint is in it.
    test::CPrivateRuntime runtime;
    const QString log = runtime.FilePath(QStringLiteral("jde-e2e.log"));
    CSimulator sim({"--name", "activconsole.exe", "--log", log, "--tracing", "on", "--user",
                    "E2EUSER", "--env", "DV920", "--seed", "7"});
    QVERIFY(sim.m_process.waitForStarted(5000));
    const std::uint32_t pid = sim.Pid();
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo::exists(runtime.FilePath(QStringLiteral("sondar-agent/%1.sock").arg(pid))), 5000);

    test::CTempSettings temp;
    auto store = temp.Store();
    store->LoadSettings();
    CSondarSettings watched;
    watched.m_jdeApps = {{"activconsole.exe", true}};
    store->SaveOptions(watched);
    test::CRecordingNotifier notifier;
    test::CBuiltLibraryLoader loader;
    CSondarApp app(notifier, loader, *store);
    QVERIFY(app.InitInstance({"sondar"}));
    QVERIFY(app.HasProcessInfo());
    CProcessesPane& pane = *app.MainFrame()->Panes().Processes();
    // Only our simulator: others on the machine answer in other runtime directories.
    pane.SetEnumerator([pid] {
        std::vector<ProcessImage> all = ListProcesses();
        std::erase_if(all, [pid](const ProcessImage& p) { return p.m_pid != pid; });
        return all;
    });
    notifier.m_texts.clear();

    pane.Refresh();
    const CProcessRowsModel& rows = pane.Rows();
    QCOMPARE(rows.Count(), 1);
    const auto cell = [&rows](int column) { return rows.index(0, column).data().toString(); };
    QCOMPARE(cell(0), QString::number(pid));
    QCOMPARE(cell(1), QString("activconsole.exe"));
    QCOMPARE(cell(2), QString("On"));
    QCOMPARE(cell(3), log);
    QCOMPARE(cell(5), QString("E2EUSER"));
    QCOMPARE(cell(6), QString("DV920"));
    QTRY_VERIFY_WITH_TIMEOUT(SizeOf(log) > 0, 5000);
    pane.Refresh();
    QVERIFY2(cell(4) != "-1", qPrintable(cell(4)));

    // Tracing off: only the Tracing cell changes, and the log stops growing.
    pane.List()->selectRow(0);
    pane.Command(ID_PROCESS_TOGGLE_TRACING)->trigger();
    QCOMPARE(cell(2), QString("Off"));
    QTest::qWait(200);  // a line being written when the state changed lands first
    const qint64 stopped = SizeOf(log);
    QTest::qWait(400);
    QCOMPARE(SizeOf(log), stopped);

    // Cleared while off: 0 bytes; the refresh after it reads the state again.
    pane.Command(ID_PROCESS_CLEAR_FILE)->trigger();
    QCOMPARE(SizeOf(log), 0);
    QCOMPARE(cell(4), QString("0"));
    QCOMPARE(cell(2), QString("Off"));

    // On again: it grows from the start of the emptied file.
    pane.Command(ID_PROCESS_TOGGLE_TRACING)->trigger();
    QCOMPARE(cell(2), QString("On"));
    QTRY_VERIFY_WITH_TIMEOUT(SizeOf(log) > 0, 5000);
    pane.Command(ID_PROCESS_CLEAR_CACHES)->trigger();

    // A line of another process in the same file: Analyze reads only the simulator's.
    QTRY_VERIFY_WITH_TIMEOUT(SizeOf(log) > 2000, 5000);
    pane.Command(ID_PROCESS_TOGGLE_TRACING)->trigger();
    QTest::qWait(200);
    {
        QFile file(log);
        QVERIFY(file.open(QIODevice::Append));
        file.write("Mar 07 14:05:09.042000 - 1/2 WRK:Other\tEntering JDB_InitUser\n");
    }
    pane.Command(ID_PROCESS_ANALYZE)->trigger();
    CDocumentRouter& router = app.MainFrame()->Router();
    QTRY_COMPARE_WITH_TIMEOUT(int(router.Documents().size()), 1, 10000);
    const CLogModel& model = router.Documents().front()->Doc().Model();
    QCOMPARE(router.Documents().front()->Title(), log);
    QVERIFY(!model.m_entries.empty());
    QCOMPARE(model.m_processes.size(), std::size_t(1));
    QCOMPARE(model.m_processes.front()->m_pid, pid);
    QCOMPARE(model.m_processName, std::string("activconsole.exe"));

    // A cache the simulator's help names exists in it (cleared caches stay); another does not.
    QProcess help;
    help.start(QStringLiteral(SONDAR_JDE_SIM), {"--help"});
    QVERIFY(help.waitForFinished(5000));
    const QRegularExpressionMatch handle =
        QRegularExpression(QStringLiteral(R"(handle 0x([0-9A-Fa-f]+))"))
            .match(QString::fromLatin1(help.readAllStandardOutput()));
    QVERIFY2(handle.hasMatch(), "no cache handle in the simulator's help");
    QVERIFY(app.IsCacheAvailable(pid, handle.captured(1)));
    QVERIFY(!app.IsCacheAvailable(pid, QStringLiteral("0")));
    QCOMPARE(notifier.m_texts, QStringList());
}

// Like a JDE client under Wine, a simulator whose endpoint is in another
// runtime directory cannot be asked anything: its row and the status bar say
// so once, through refresh after refresh, with no message box.
void ProcessesLiveTest::aSimulatorOfAnotherRuntimeIsToldOnce() {
    test::CPrivateRuntime elsewhere;
    CSimulator sim({"--name", "activconsole.exe", "--log", elsewhere.FilePath("jde.log")});
    QVERIFY(sim.m_process.waitForStarted(5000));
    const std::uint32_t pid = sim.Pid();
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo::exists(elsewhere.FilePath(QStringLiteral("sondar-agent/%1.sock").arg(pid))),
        5000);
    test::CPrivateRuntime ours;

    test::CTempSettings temp;
    auto store = temp.Store();
    store->LoadSettings();
    CSondarSettings watched;
    watched.m_jdeApps = {{"activconsole.exe", true}};
    store->SaveOptions(watched);
    test::CRecordingNotifier notifier;
    test::CBuiltLibraryLoader loader;
    CSondarApp app(notifier, loader, *store);
    QVERIFY(app.InitInstance({"sondar"}));
    CProcessesPane& pane = *app.MainFrame()->Panes().Processes();
    pane.SetEnumerator([pid] {
        std::vector<ProcessImage> all = ListProcesses();
        std::erase_if(all, [pid](const ProcessImage& p) { return p.m_pid != pid; });
        return all;
    });
    notifier.m_texts.clear();
    QSignalSpy reported(&pane, &CProcessesPane::Reported);
    for (int tick = 0; tick < 3; ++tick)
        pane.Refresh();
    QCOMPARE(pane.Rows().Count(), 1);
    QCOMPARE(pane.Rows().index(0, CProcessRowsModel::kTracing).data().toString(),
             QString("no agent"));
    const QString told = QString(
                             "Process %1 (activconsole.exe) cannot be read: no agent answers "
                             "for it (JDEGetSetProcInfo returned 2)")
                             .arg(pid);
    // Start-up's own refresh already told it (among any other such process of
    // the machine); the refreshes since tell nothing new.
    QCOMPARE(reported.size(), 0);
    QTRY_VERIFY(app.MainFrame()->statusBar()->currentMessage().contains(told));
    QCOMPARE(notifier.m_texts, QStringList());
}

QTEST_MAIN(ProcessesLiveTest)
#include "ProcessesLiveTest.moc"
