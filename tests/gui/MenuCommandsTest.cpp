// The menus as the user meets them: what each entry says, which key runs it,
// whether it can be chosen in the state the program is in, and that choosing
// it does what it says. The command numbers matter where the user keeps them:
// a user toolbar saved by an earlier run names its buttons by number.

#include "TestSupport.h"

#include "app/UserToolbars.h"
#include "documents/OpenOutcome.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "frame/SondarApp.h"
#include "resources/ImageStrips.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>

#include <optional>

using namespace sondar;
using namespace sondar::gui;

class MenuCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitResources(); }
    void menusAsTheUserSeesThem_data();
    void menusAsTheUserSeesThem();
    void entriesOpenTheDialogTheySay_data();
    void entriesOpenTheDialogTheySay();
    void entriesDoWhatTheySay();
    void savedToolbarButtonsStillNameTheirCommands();
};

namespace {

QMenu* MenuAt(const QMenuBar& bar, const QStringList& path) {
    QList<QAction*> actions = bar.actions();
    QMenu* menu = nullptr;
    for (const QString& title : path) {
        menu = nullptr;
        for (QAction* action : actions)
            if (action->text() == title) menu = action->menu();
        if (!menu) return nullptr;
        actions = menu->actions();
    }
    return menu;
}

// The entry at the end of a path of menu titles, as the user clicks through.
QAction* Entry(const QMenuBar& bar, QStringList path) {
    const QString text = path.takeLast();
    QMenu* menu = MenuAt(bar, path);
    if (!menu) return nullptr;
    emit menu->aboutToShow();  // menus filled when they open
    for (QAction* action : menu->actions())
        if (action->text() == text) return action;
    return nullptr;
}

// An entry as the menu draws it: its text, its keys after a tab, "[x]" or
// "[ ]" for a check mark, "(off)" when it cannot be chosen; "-" for a
// separator and "text >" for a sub-menu.
QStringList Items(const QMenu& menu) {
    QStringList items;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            items.append("-");
            continue;
        }
        QString item = action->text();
        if (action->menu()) {
            items.append(item + " >");
            continue;
        }
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts())
            keys.append(key.toString());
        if (!keys.isEmpty()) item += "\t" + keys.join(", ");
        if (action->isCheckable()) item += action->isChecked() ? " [x]" : " [ ]";
        if (!action->isEnabled()) item += " (off)";
        items.append(item);
    }
    return items;
}

// Opens a log in the frame and waits until it shows.
CLogDocument* OpenLog(CMainFrame& frame, const QString& path) {
    std::optional<bool> shown;
    frame.Router().Open(path, [&shown](OpenOutcome o) { shown = o == OpenOutcome::Shown; });
    if (!QTest::qWaitFor([&shown] { return shown.has_value(); }, 10000) || !*shown) return nullptr;
    return frame.Router().Active();
}

// Triggers the entry and returns the title of the dialog it opens, closing it again.
QString DialogOf(QAction& entry) {
    QString title;
    QTimer::singleShot(0, [&title] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            title = dialog->windowTitle();
            if (auto* asDialog = qobject_cast<QDialog*>(dialog)) asDialog->reject();
            dialog->close();
        }
    });
    entry.trigger();
    return title;
}

const QString kRecentSample = "&1 " + test::kKernelSample;

}  // namespace

void MenuCommandsTest::menusAsTheUserSeesThem_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("File, no document")
        << "none" << QStringList{"&File"}
        << QStringList{"&Open...\tCtrl+O", "&Close (off)", "-", "Recent File (off)", "-", "E&xit"};
    QTest::newRow("File, a log open")
        << "log" << QStringList{"&File"}
        << QStringList{"&Open...\tCtrl+O", "&Close", "-", kRecentSample, "-", "E&xit"};
    QTest::newRow("File, the log closed again")
        << "closed" << QStringList{"&File"}
        << QStringList{"&Open...\tCtrl+O", "&Close (off)", "-", kRecentSample, "-", "E&xit"};
    QTest::newRow("Session, a log open") << "log" << QStringList{"Session"}
                                         << QStringList{"Analyze", "Follow [ ]", "Clear Debug File",
                                                        "Open as Text", "Compare With..."};
    for (const char* state : {"none", "log"})
        QTest::addRow("Tools, %s", state)
            << state << QStringList{"Tools"}
            << QStringList{"Global Tables", "Convert Dates", "JDE Settings", "Options"};
    QTest::newRow("View") << "none" << QStringList{"&View"}
                          << QStringList{"&Toolbars and Docking Windows >", "&Status Bar [x]",
                                         "&Application Look >"};
    QTest::newRow("Application Look, the first start's look marked")
        << "none" << QStringList{"&View", "&Application Look"}
        << QStringList{"Windows &2000 [ ]", "Office &XP [ ]",          "&Windows XP [ ]",
                       "Office 200&3 [ ]",  "Visual Studio 200&5 [ ]", "Visual Studio 200&8 [x]",
                       "Office 200&7 >"};
    QTest::newRow("Office 2007") << "none"
                                 << QStringList{"&View", "&Application Look", "Office 200&7"}
                                 << QStringList{"&Blue Style [ ]", "B&lack Style [ ]",
                                                "&Silver Style [ ]", "&Aqua Style [ ]"};
    // One document in one tab group: there is no tab to move into a new group.
    QTest::newRow("Window, one log open")
        << "log" << QStringList{"&Window"}
        << QStringList{"Windows ...", "New Horizontal Tab Group (off)",
                       "New Vertical Tab Group (off)", "Close All"};
    QTest::newRow("Help") << "none" << QStringList{"&Help"} << QStringList{"&About Sondar..."};
}

void MenuCommandsTest::menusAsTheUserSeesThem() {
    QFETCH(QString, state);
    QFETCH(QStringList, path);
    QFETCH(QStringList, items);
    test::CFrameFixture f;
    if (state != "none") QVERIFY(f.Open(test::kKernelSample));
    if (state == "closed") {
        QAction* close = Entry(*f.frame->menuBar(), {"&File", "&Close"});
        QVERIFY(close);
        close->trigger();
        QTRY_VERIFY(!f.frame->Router().Active());
    }
    QMenu* menu = MenuAt(*f.frame->menuBar(), path);
    QVERIFY(menu);
    QVERIFY(menu->menuAction()->isVisible());
    QCOMPARE(Items(*menu), items);
    // Every entry that runs a command says what it does in the status bar.
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && !action->menu() && action->isEnabled())
            QVERIFY2(!action->statusTip().isEmpty(), qPrintable(action->text()));
}

void MenuCommandsTest::entriesOpenTheDialogTheySay_data() {
    QTest::addColumn<bool>("withLog");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("dialog");

    QTest::newRow("Global Tables")
        << false << QStringList{"Tools", "Global Tables"} << "Global Tables";
    QTest::newRow("Convert Dates")
        << false << QStringList{"Tools", "Convert Dates"} << "Convert Dates";
    QTest::newRow("JDE Settings") << false << QStringList{"Tools", "JDE Settings"}
                                  << "JDE Settings";
    QTest::newRow("Options") << false << QStringList{"Tools", "Options"} << "Sondar Options";
    QTest::newRow("About") << false << QStringList{"&Help", "&About Sondar..."} << "About Sondar";
    QTest::newRow("Customize") << false
                               << QStringList{"&View", "&Toolbars and Docking Windows",
                                              "Customize..."}
                               << "Customize";
    QTest::newRow("Compare With") << true << QStringList{"Session", "Compare With..."}
                                  << "Compare With";
    QTest::newRow("Windows") << true << QStringList{"&Window", "Windows ..."} << "Windows";
}

void MenuCommandsTest::entriesOpenTheDialogTheySay() {
    QFETCH(bool, withLog);
    QFETCH(QStringList, path);
    QFETCH(QString, dialog);
    test::CTempSettings temp;
    auto store = temp.Store();
    test::CRecordingNotifier notifier;
    test::CFakeLoader loader;  // neither library: start-up says so and goes on
    CSondarApp app(notifier, loader, *store);
    QVERIFY(app.InitInstance({"sondar"}));
    CMainFrame& frame = *app.MainFrame();
    frame.SetNotifier(&notifier);
    if (withLog) QVERIFY(OpenLog(frame, test::kKernelSample));
    QAction* entry = Entry(*frame.menuBar(), path);
    QVERIFY(entry);
    QVERIFY(entry->isEnabled());
    QCOMPARE(DialogOf(*entry), dialog);
    app.ExitInstance();
}

void MenuCommandsTest::entriesDoWhatTheySay() {
    test::CFrameFixture f;
    CMainFrame& frame = *f.frame;
    const QMenuBar& bar = *frame.menuBar();

    QAction* statusBar = Entry(bar, {"&View", "&Status Bar"});
    statusBar->trigger();
    QVERIFY(!frame.statusBar()->isVisible());
    QVERIFY(!statusBar->isChecked());
    statusBar->trigger();
    QVERIFY(frame.statusBar()->isVisible());

    // A look chosen is marked, and the next start applies it.
    Entry(bar, {"&View", "&Application Look", "Office 200&7", "&Aqua Style"})->trigger();
    QCOMPARE(Items(*MenuAt(bar, {"&View", "&Application Look", "Office 200&7"})),
             QStringList(
                 {"&Blue Style [ ]", "B&lack Style [ ]", "&Silver Style [ ]", "&Aqua Style [x]"}));
    QVERIFY(!Entry(bar, {"&View", "&Application Look", "Visual Studio 200&8"})->isChecked());
    QCOMPARE(f.temp.Store()->ApplicationLook(), 218);

    // Close All closes the log; its recent entry opens it again.
    QVERIFY(f.Open(test::kKernelSample));
    Entry(bar, {"&Window", "Close All"})->trigger();
    QTRY_VERIFY(!frame.Router().Active());
    QCOMPARE(f.Menus(), QStringList({"&File", "Tools", "&View", "&Help"}));
    Entry(bar, {"&File", kRecentSample})->trigger();
    QTRY_VERIFY(frame.Router().Active());
    QCOMPARE(frame.windowTitle(), test::kKernelSample + " - Sondar");
    QCOMPARE(f.Menus(), QStringList({"&File", "Session", "Tools", "&View", "&Window", "&Help"}));

    Entry(bar, {"&File", "E&xit"})->trigger();
    QVERIFY(!frame.isVisible());
    QVERIFY(f.notifier.m_texts.isEmpty());
}

void MenuCommandsTest::savedToolbarButtonsStillNameTheirCommands() {
    // Every command a menu offers, by the number a saved toolbar gives it, and
    // the text the menu shows for it.
    const QList<std::pair<QStringList, int>> commands{
        {{"&File", "&Open..."}, 57601},
        {{"&File", "&Close"}, 57602},
        {{"&File", "E&xit"}, 57665},
        {{"Session", "Analyze"}, 32788},
        {{"Session", "Follow"}, 32817},
        {{"Session", "Clear Debug File"}, 32789},
        {{"Session", "Open as Text"}, 32790},
        {{"Session", "Compare With..."}, 32816},
        {{"Tools", "Global Tables"}, 32791},
        {{"Tools", "Convert Dates"}, 32792},
        {{"Tools", "JDE Settings"}, 32793},
        {{"Tools", "Options"}, 32794},
        {{"&View", "&Status Bar"}, 59393},
        {{"&View", "&Application Look", "Windows &2000"}, 205},
        {{"&View", "&Application Look", "Office &XP"}, 206},
        {{"&View", "&Application Look", "&Windows XP"}, 207},
        {{"&View", "&Application Look", "Office 200&3"}, 208},
        {{"&View", "&Application Look", "Visual Studio 200&5"}, 209},
        {{"&View", "&Application Look", "Visual Studio 200&8"}, 210},
        {{"&View", "&Application Look", "Office 200&7", "&Blue Style"}, 215},
        {{"&View", "&Application Look", "Office 200&7", "B&lack Style"}, 216},
        {{"&View", "&Application Look", "Office 200&7", "&Silver Style"}, 217},
        {{"&View", "&Application Look", "Office 200&7", "&Aqua Style"}, 218},
        {{"&Window", "Windows ..."}, 131},
        {{"&Window", "New Horizontal Tab Group"}, 32807},
        {{"&Window", "New Vertical Tab Group"}, 32808},
        {{"&Window", "Close All"}, 32806},
        {{"&Help", "&About Sondar..."}, 57664},
    };
    QStringList buttons;
    for (const auto& command : commands)
        buttons.append(QStringLiteral(R"({"command":%1,"image":-1})").arg(command.second));
    const QByteArray saved = QStringLiteral(R"([{"id":59432,"name":"Everything","buttons":[%1]}])")
                                 .arg(buttons.join(','))
                                 .toUtf8();

    test::CTempSettings temp;
    {
        auto store = temp.Store();
        auto frame = test::ShownFrame(*store);
        frame->close();  // leaves a layout of this version behind
        SavedLayout layout = *store->ReadLayout();
        layout.m_userToolbars = saved;
        store->WriteLayout(layout);
    }
    // A fresh frame on the same settings file.
    auto store = temp.Store();
    auto frame = test::ShownFrame(*store);
    QVERIFY(OpenLog(*frame, test::kKernelSample));  // every menu shown
    QCOMPARE(frame->UserToolbarWidgets().size(), 1);
    QToolBar& bar = *frame->UserToolbarWidgets().front();
    QCOMPARE(bar.windowTitle(), QString("Everything"));
    QList<QAction*> shown;
    for (QAction* action : bar.actions())
        if (!action->isSeparator() && !qobject_cast<QWidgetAction*>(action)) shown.append(action);
    QCOMPARE(shown.size(), commands.size());
    for (qsizetype i = 0; i < commands.size(); ++i) {
        const QStringList& path = commands[i].first;
        // The very entry of the menu: the same text, state and effect.
        QCOMPARE(shown[i], Entry(*frame->menuBar(), path));
        QCOMPARE(shown[i]->text(), path.last());
    }
}

QTEST_MAIN(MenuCommandsTest)
#include "MenuCommandsTest.moc"
