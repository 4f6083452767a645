/*
 * Runs the whole program object on a temporary settings store, with the process list, agent
 * answers, libraries and message boxes replaced by fakes. init() prepares the fakes and the store,
 * a test adds its own answers, and Start() then builds the app and takes over the pane's process
 * list. From there a test refreshes the pane, triggers a command or asks the app directly, and
 * looks for the effect in the router's documents, the status bar, the notifier or the saved
 * settings.
 */
#include "AgentSupport.h"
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
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <QAction>
#include <QFile>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

using namespace sondar;
using namespace sondar::gui;
using sondar::test::AddFake;
using sondar::test::FakeAgent;

class ProcessesAppTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitResources(); }
    void init();
    void cleanup();
    void analyzeOpensTheProcessLogFiltered();
    void isCacheAvailable();
    void anUnreadableProcessGoesToTheStatusBar();
    void optionsCommand_data();
    void optionsCommand();

private:
    // Starts the program on a store that watches only "testconsole.exe" (no
    // real process of the machine is listed), with the pane's processes faked.
    void Start();
    // Dereferences m_app, so it can be used only after Start().
    CProcessesPane& Pane() const { return *m_app->MainFrame()->Panes().Processes(); }

    // m_app is built on the store, the notifier and the loader, so they are declared before it and
    // are destroyed after it.
    std::unique_ptr<gui::test::CTempSettings> m_temp;
    std::unique_ptr<CSettingsStore> m_store;
    gui::test::CRecordingNotifier m_notifier;
    gui::test::CFunctionLoader m_loader;
    std::unique_ptr<CSondarApp> m_app;
    std::vector<ProcessImage> m_processes;
    int m_listed = 0;
};

void ProcessesAppTest::init() {
    FakeAgent::Reset();
    m_temp = std::make_unique<gui::test::CTempSettings>();
    m_store = m_temp->Store();
    m_store->LoadSettings();
    CSondarSettings watched;
    watched.m_jdeApps = {{"testconsole.exe", true}};
    m_store->SaveOptions(watched);
    m_store->Sync();
    m_notifier = {};
    m_loader = gui::test::CFunctionLoader();
    m_processes = {{4576, "testconsole.exe"}};
    m_listed = 0;
}

// The app goes before the store it was built on, and the store before the temporary settings it
// came from. A second call finds empty pointers and does nothing, so a test may call this itself.
void ProcessesAppTest::cleanup() {
    m_app.reset();
    m_store.reset();
    m_temp.reset();
}

void ProcessesAppTest::Start() {
    m_app = std::make_unique<CSondarApp>(m_notifier, m_loader, *m_store);
    QVERIFY(m_app->InitInstance({"sondar"}));
    // Replaced only after InitInstance(), so m_listed does not count a listing made during
    // start-up. The lambda reads m_processes anew at each refresh.
    Pane().SetEnumerator([this] {
        ++m_listed;
        return m_processes;
    });
}

void ProcessesAppTest::analyzeOpensTheProcessLogFiltered() {
    const QString log = m_temp->Path("jde_4576.log");
    QVERIFY(QFile::copy(gui::test::kKernelSample, log));
    AddFake(4576, log.toStdU16String(), u"JDE", u"DV920", true);
    Start();
    Pane().Refresh();
    QCOMPARE(Pane().Rows().rowCount(), 1);
    Pane().List()->selectRow(0);
    Pane().Command(ID_PROCESS_ANALYZE)->trigger();
    CDocumentRouter& router = m_app->MainFrame()->Router();
    // The document need not exist when trigger() returns: this runs the event loop until it does,
    // for at most 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(int(router.Documents().size()), 1, 10000);

    CLogDocument& document = *router.Documents().front();
    QCOMPARE(document.Title(), log);
    // The sample holds processes 4576 and 6180: only the first one's lines are read.
    const CLogModel& model = document.Doc().Model();
    QCOMPARE(model.m_processes.size(), std::size_t(1));
    QCOMPARE(model.m_processes.front()->m_pid, 4576u);
    for (const CLogDetail* entry : model.m_entries)
        QCOMPARE(entry->m_pid, 4576u);
    const CThreadTreeModel& tree = document.Frame()->ThreadView()->Tree();
    QVERIFY2(tree.index(0, 0).data().toString().startsWith("Process - 4576 - testconsole.exe ("),
             qPrintable(tree.index(0, 0).data().toString()));
    QCOMPARE(router.Active(), &document);
}

void ProcessesAppTest::isCacheAvailable() {
    AddFake(4576, u"/no/such.log").m_hasCache = true;
    Start();
    QVERIFY(m_app->IsCacheAvailable(4576, "7f00abcd"));
    QVERIFY(!m_app->IsCacheAvailable(4576, "7f00abce"));
    QVERIFY(!m_app->IsCacheAvailable(4577, "7f00abcd"));
    // The whole list is compared: one text for the start and the three queries together.
    QCOMPARE(m_notifier.m_texts, QStringList({"Cannot Load jdekrnl.DLL"}));
    // A new app within the same test. init() also replaces m_loader, so a symbol or library has to
    // be removed after it.
    cleanup();
    init();

    // The entry point is looked up on every call.
    m_loader.RemoveSymbol("JDECacheFetchProcessor");
    Start();
    QVERIFY(!m_app->IsCacheAvailable(4576, "7f00abcd"));
    QCOMPARE(m_notifier.m_texts.last(), QString("Get Proc address failed"));
    cleanup();
    init();

    m_loader.RemoveLibrary();
    Start();
    // Texts from the start are dropped, so the check below sees just what the query says when the
    // library is gone: nothing.
    m_notifier.m_texts.clear();
    QVERIFY(!m_app->IsCacheAvailable(4576, "7f00abcd"));
    QVERIFY(m_notifier.m_texts.isEmpty());
}

void ProcessesAppTest::anUnreadableProcessGoesToTheStatusBar() {
    AddFake(4576, u"/no/such.log").m_readResult = kAgentNoEndpoint;
    Start();
    m_notifier = {};
    for (int tick = 0; tick < 3; ++tick)
        Pane().Refresh();
    QCOMPARE(Pane().Rows().index(0, CProcessRowsModel::kTracing).data().toString(),
             QString("no agent"));
    QTRY_COMPARE(m_app->MainFrame()->statusBar()->currentMessage(),
                 QString("Process 4576 (testconsole.exe) cannot be read: no agent answers for it "
                         "(JDEGetSetProcInfo returned 2)"));
    QVERIFY(m_notifier.m_texts.isEmpty());
}

void ProcessesAppTest::optionsCommand_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// Both rows run the same command; the prompt returns changed settings or nullopt. On OK the timer
// stops, and the list empties because testconsole.exe, the one process faked, is no longer
// watched. On Cancel the stored values stay at rate 10, threshold 1.0 and one watched program.
void ProcessesAppTest::optionsCommand() {
    QFETCH(bool, confirm);
    Start();
    QVERIFY(Pane().Timer().isActive());
    Pane().Refresh();
    QCOMPARE(Pane().Rows().rowCount(), 1);
    m_app->SetOptionsPrompt(
        [confirm](const CSondarSettings& current) -> std::optional<CSondarSettings> {
            if (!confirm) return std::nullopt;
            CSondarSettings chosen = current;
            chosen.m_autoRefresh = false;
            chosen.m_rate = 30;
            chosen.m_analysis.m_threshold = 2.0f;
            chosen.m_jdeApps = {{"other.exe", true}, {"testconsole.exe", false}};
            return chosen;
        });
    // Counted from here, since the explicit Refresh() above has already listed once.
    const int before = m_listed;
    m_app->MainFrame()->Action(ID_OPTIONS)->trigger();
    QCOMPARE(m_listed, before + 1);  // refreshed once, confirmed or not
    QCOMPARE(Pane().Timer().isActive(), !confirm);
    QCOMPARE(Pane().Rows().rowCount(), confirm ? 0 : 1);

    // A second store on the same file shows what was really written, while the last check reads
    // the settings the running frame holds.
    const CSondarSettings stored = CSettingsStore(m_temp->IniPath()).LoadSettings();
    QCOMPARE(stored.m_autoRefresh, !confirm);
    QCOMPARE(stored.m_rate, confirm ? 30 : 10);
    QCOMPARE(stored.m_analysis.m_threshold, confirm ? 2.0f : 1.0f);
    QCOMPARE(stored.m_jdeApps.size(), std::size_t(confirm ? 2 : 1));
    QCOMPARE(m_app->MainFrame()->Settings().m_analysis.m_threshold, confirm ? 2.0f : 1.0f);
}

// The Q_OBJECT class is declared in a .cpp, so moc's output has to be included after it.
QTEST_MAIN(ProcessesAppTest)
#include "ProcessesAppTest.moc"
