/*
 * Tests starting the application with and without its two helper libraries, and the texts of the
 * About box. Each start-up case gives a fake loader the libraries and entry points it can find,
 * then compares the messages, the load attempts and the features that became available.
 * CTimedNotifier collects the messages and marks them as before or after the main window appeared,
 * which fixes when each library is tried.
 */
#include "TestSupport.h"

#include "dialogs/AboutDialog.h"
#include "frame/MainFrame.h"
#include "frame/SondarApp.h"
#include "resources/ImageStrips.h"

#include <QLabel>
#include <QTest>

using namespace sondar;
using namespace sondar::gui;

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitResources(); }
    void librariesAtStartUp_data();
    void librariesAtStartUp();
    void aboutBox();
};

namespace {

// Records, with each message, whether the main window was already on screen.
class CTimedNotifier final : public INotifier {
public:
    void Notify(std::string_view text, std::string_view) override {
        // Looked up afresh for each message, because the main window may not exist yet. The cast
        // gives null for other widgets, and && then skips the visibility test.
        bool shown = false;
        for (QWidget* widget : QApplication::topLevelWidgets())
            shown = shown || (qobject_cast<CMainFrame*>(widget) && widget->isVisible());
        // A string_view need not end in a zero byte, so its size is passed along.
        m_messages.append(QString::fromUtf8(text.data(), qsizetype(text.size())) +
                          (shown ? " (after show)" : " (before show)"));
    }
    QStringList m_messages;
};

}  // namespace

void StartupTest::librariesAtStartUp_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("agent");
    QTest::addColumn<bool>("formatter");

    // The messages speak of DLL names even where the loader is asked for .so files.
    QTest::newRow("neither library")
        << QStringList{} << QStringList{}
        << QStringList{"Cannot Load E1Agent.DLL Error: 126 (before show)",
                       "Cannot Load jdekrnl.DLL (after show)"}
        << false << false;
    QTest::newRow("entry points missing")
        << QStringList{"libE1Agent.so", "libjdekrnl.so"} << QStringList{}
        << QStringList{"Cannot address off JDEGetSetProcInfo Error: 127 (before show)",
                       "GetProcAddressFailed for ormatMathNumeric (after show)"}
        << false << false;
    QTest::newRow("both there") << QStringList{"libE1Agent.so", "libjdekrnl.so"}
                                << QStringList{"JDEGetSetProcInfo", "FormatMathNumeric"}
                                << QStringList{} << true << true;
}

void StartupTest::librariesAtStartUp() {
    QFETCH(QStringList, present);
    QFETCH(QStringList, symbols);
    QFETCH(QStringList, messages);
    QFETCH(bool, agent);
    QFETCH(bool, formatter);
    test::CTempSettings temp;
    auto store = temp.Store();
    CTimedNotifier notifier;
    test::CFakeLoader loader;
    loader.m_present = present;
    loader.m_symbols = symbols;

    // Notifier, loader and store are declared ahead of the application and so are destroyed after
    // it.
    CSondarApp app(notifier, loader, *store);
    QVERIFY(app.InitInstance({"sondar"}));
    QCOMPARE(notifier.m_messages, messages);
    // Both libraries are tried in each case: a missing first one neither stops the start nor skips
    // the second.
    QCOMPARE(loader.m_loaded, QStringList({"libE1Agent.so", "libjdekrnl.so"}));
    QCOMPARE(app.HasProcessInfo(), agent);
    QCOMPARE(app.HasNumberFormatter(), formatter);
    QVERIFY(app.MainFrame()->isVisible());
    // The settings were loaded (and the first-start defaults written) on the way.
    QCOMPARE(app.Settings().m_jdeApps.size(), std::size_t(6));
    app.ExitInstance();
    // This says most in the last case, where the process info was there until ExitInstance.
    QVERIFY(!app.HasProcessInfo());
}

void StartupTest::aboutBox() {
    // The three literals are joined at compile time, so the version macro must itself be a string
    // literal.
    QCOMPARE(VersionText(), QStringLiteral("Sondar, Version: " SONDAR_PROJECT_VERSION ".0"));
    QCOMPARE(WordSizeText(), QString("%1 bit").arg(sizeof(void*) * 8));
    CAboutDlg about;
    QCOMPARE(about.windowTitle(), QString("About Sondar"));
    QCOMPARE(about.findChild<QLabel*>("VersionLabel")->text(), VersionText());
    QCOMPARE(about.findChild<QLabel*>("WordSizeLabel")->text(), WordSizeText());
}

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
