// A first start, with no settings file: what the user gets before changing
// any option. The programs watched and how often, which calls count as long,
// whether caches are analysed, the look and the font of the views.

#include "PaneTestSupport.h"
#include "TestSupport.h"

#include "documents/LogDocument.h"
#include "documents/OpenOutcome.h"
#include "frame/DocumentRouter.h"
#include "frame/Looks.h"
#include "frame/MainFrame.h"
#include "frame/SondarApp.h"
#include "models/CacheModel.h"
#include "models/ProcessRowsModel.h"
#include "panes/CachePane.h"
#include "panes/LongTasksPane.h"
#include "panes/PaneSet.h"
#include "panes/ProcessesPane.h"
#include "resources/ImageStrips.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"
#include "views/ViewSetup.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

using namespace sondar;
using namespace sondar::gui;

// Runs the whole application object, started afresh for each test, so that the defaults come from
// the real start-up.
class FirstStartTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitResources(); }
    void init();
    void cleanup();
    void watchesTheSixProgramsEveryTenSeconds();
    void callsOverOneSecondAreLongAndCachesAreAnalysed();
    void lookAndFont();

private:
    // Valid between init and cleanup, while the application exists.
    CMainFrame& Frame() const { return *m_app->MainFrame(); }

    std::unique_ptr<test::CTempSettings> m_temp;  // holds no settings file
    std::unique_ptr<CSettingsStore> m_store;
    test::CRecordingNotifier m_notifier;
    test::CFakeLoader m_loader;
    // Uses the notifier, the loader and the store, so it is declared after them and goes first.
    std::unique_ptr<CSondarApp> m_app;
};

namespace {

// Builds one log line of thread 100/1, with the message after the tab. Both values go in with a
// single arg call, so a percent sign in the text would not be taken for a place marker.
QString Line(const char* time, const char* text) {
    return QStringLiteral("Sep 22 %1 - 100/1 WRK:Starting jdeCallObject                \t%2\r\n")
        .arg(QLatin1String(time), QLatin1String(text));
}

// Written to the log and also expected in the long task row, so both sides share one text.
const char kOverCall[] =
    "Calling Business function OverFn from Level 1 for JDE. Application Name [P01012], Version "
    "[ZJDE0001] (BSFNLevel = 1)";

}  // namespace

void FirstStartTest::init() {
    m_temp = std::make_unique<test::CTempSettings>();
    // The tests are about defaults, so there must be no stored settings to read.
    QVERIFY(!QFile::exists(m_temp->IniPath()));
    m_store = m_temp->Store();
    m_notifier = {};
    m_app = std::make_unique<CSondarApp>(m_notifier, m_loader, *m_store);
    QVERIFY(m_app->InitInstance({"sondar"}));
    Frame().SetNotifier(&m_notifier);
    m_notifier = {};  // what start-up said of the absent libraries
}

// Takes things down in the reverse order of init: the application uses the store, and the store
// belongs to the temporary settings.
void FirstStartTest::cleanup() {
    m_app->ExitInstance();
    m_app.reset();
    m_store.reset();
    m_temp.reset();
}

void FirstStartTest::watchesTheSixProgramsEveryTenSeconds() {
    CProcessesPane& pane = *Frame().Panes().Processes();
    QVERIFY(pane.Timer().isActive());
    // The interval is in milliseconds, so 10000 is ten seconds.
    QCOMPARE(pane.Timer().interval(), 10000);

    // Replaces the list of running programs with nine made-up ones. Six are watched; notepad.exe,
    // jde-sim and explorer.exe must be left out.
    pane.SetEnumerator([] {
        return std::vector<ProcessImage>{
            {11, "activconsole.exe"}, {12, "notepad.exe"},  {13, "BusBuild+.exe"},
            {14, "fda.exe"},          {15, "jde-sim"},      {16, "objectbrowser.exe"},
            {17, "oexplore.exe"},     {18, "utbrowse.exe"}, {19, "explorer.exe"}};
    });
    // Called directly, so the test need not wait for the timer.
    pane.Refresh();
    QStringList listed;
    for (int row = 0; row < pane.Rows().Count(); ++row)
        listed.append(QString::fromStdString(pane.Rows().At(row).m_imageName));
    // The sort is by character code, where capitals come before small letters, so BusBuild+.exe
    // leads the expected list.
    listed.sort();
    QCOMPARE(listed, QStringList({"BusBuild+.exe", "activconsole.exe", "fda.exe",
                                  "objectbrowser.exe", "oexplore.exe", "utbrowse.exe"}));
}

void FirstStartTest::callsOverOneSecondAreLongAndCachesAreAnalysed() {
    // OverFn runs from 0 to 1.1 seconds after 10:00:00 and UnderFn from 1.2 to 2.1, which is 0.9
    // seconds. The lines from 10:30:00 on create one cache.
    const QString log =
        Line("10:00:00.000000", kOverCall) +
        Line("10:00:01.100000", "Return value is 0 for OverFn. (BSFNLevel = 1)") +
        Line("10:00:01.200000",
             "Calling Business function UnderFn from Level 1 for JDE. Application Name [P01012], "
             "Version [ZJDE0001] (BSFNLevel = 1)") +
        Line("10:00:02.100000", "Return value is 0 for UnderFn. (BSFNLevel = 1)") +
        Line("10:30:00.000000", "Entering jdeCacheInit - Name:[OrderCache]") +
        Line("10:30:00.000100", "Created new cache - hCache:[0000A1B0]") +
        Line("10:30:00.000200",
             "    hCache:[0000A1B0] Nm:[OrderCache_1] Recs:0 Curs:0 Hnds:1 Cchs:1 INIT new") +
        Line("10:30:00.000300", "Entering JDB_FreeEnv");
    QFile file(m_temp->Path("first.log"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(log.toLatin1());
    // Closing writes out what is still buffered before the program opens the file.
    file.close();

    // Stays empty until the open reports its outcome, so waiting and failing can be told apart.
    std::optional<bool> shown;
    Frame().Router().Open(file.fileName(),
                          [&shown](OpenOutcome o) { shown = o == OpenOutcome::Shown; });
    QTRY_VERIFY(shown.has_value());
    QVERIFY(*shown);
    CLogDocument* document = Frame().Router().Active();
    QVERIFY(document);
    QTreeView& tree = *document->Frame()->ThreadView();
    // Row 0 is process 100, and selecting a process fills the long task list as well as the
    // caches.
    tree.selectionModel()->select(tree.model()->index(0, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    CPaneSet& panes = Frame().Panes();
    // 1.1 seconds is long, 0.9 is not.
    QCOMPARE(test::Cells(*panes.LongTasks()->Entries()),
             QStringList({QStringLiteral("100/1|BSFN|1.100000|") + kOverCall}));
    // One cache is listed although no setting was changed, so the analysis is on from the start.
    QCOMPARE(panes.Cache()->Caches()->rowCount(), 1);
    QVERIFY(m_notifier.m_texts.isEmpty());
}

void FirstStartTest::lookAndFont() {
    // Visual Studio 2008, marked in the menu and drawn with its palette.
    QCOMPARE(Frame().Look(), int(ID_LOOK_VS_2008));
    QVERIFY(Frame().Action(ID_LOOK_VS_2008)->isChecked());
    QCOMPARE(QApplication::palette().color(QPalette::Window),
             LookFor(ID_LOOK_VS_2008).m_palette().color(QPalette::Window));

    // The detail view draws in Courier New, 14 pixels a line.
    Frame().Router().Open(test::kKernelSample);
    // This open passes no callback, so the test waits until the router has an active document.
    QTRY_VERIFY(Frame().Router().Active());
    CChildFrame& window = *Frame().Router().Active()->Frame();
    QTreeView& tree = *window.ThreadView();
    tree.selectionModel()->select(tree.model()->index(0, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Rows in the detail view show that the selection was taken up before its font is checked.
    QVERIFY(window.DetailView()->model()->rowCount() > 0);
    QCOMPARE(window.DetailView()->font().family(), QString("Courier New"));
    // Compared with the font SettingsFont makes for a height of 14, so any conversion done there
    // applies to both sides.
    QCOMPARE(window.DetailView()->font().pixelSize(), SettingsFont("Courier New", 14).pixelSize());
}

QTEST_MAIN(FirstStartTest)
#include "FirstStartTest.moc"
