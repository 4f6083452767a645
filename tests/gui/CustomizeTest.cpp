/*
 * Follows user-defined toolbars from the Customize dialog to the main frame and back from the
 * saved settings. The dialog edits a list of UserToolbar entries, SerializeUserToolbars and
 * ParseUserToolbars turn that list into text and back, and CMainFrame builds a QToolBar from each
 * entry. The last two tests cover the strip of user images that buttons can point into by index.
 * Toolbar ids run from 59432 to 59441, and the tests rely on the first new toolbar getting 59432.
 */
#include "TestSupport.h"

#include "app/Commands.h"
#include "dialogs/CustomizeDialog.h"
#include "frame/Actions.h"
#include "frame/MainFrame.h"
#include "resources/ImageStrips.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace sondar;
using namespace sondar::gui;

class CustomizeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitResources(); }
    void tenUserToolbarsAtMost();
    void newTakesTheNameTypedBeforeIt();
    void addAndRemoveCommands();
    void definitionsSurviveTheirText();
    void customisationSavedAndRestored();
    void customizeCommandOpensTheDialog();
    void userImages();
    void userImagesTooLargeOrBroken();
};

namespace {

// Lists a toolbar's command ids from first to last, leaving out separators and actions that carry
// no command id.
QList<int> Commands(const QToolBar& bar) {
    QList<int> ids;
    for (QAction* action : bar.actions())
        if (!action->isSeparator() && CommandIdOf(action) != 0) ids.append(CommandIdOf(action));
    return ids;
}

// Writes images of 16 x 15 pixels side by side: magenta all over, with one green pixel near the
// middle of each. For the second image that pixel is at x = 1 * 16 + 8 = 24. The format has no
// alpha, so any transparency found later comes from the loader.
void WriteStrip(const QString& path, int images) {
    QImage strip(16 * images, 15, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    for (int i = 0; i < images; ++i)
        strip.setPixelColor(i * 16 + 8, 7, QColor(0, 128, 0));
    QVERIFY(strip.save(path, "BMP"));
}

}  // namespace

void CustomizeTest::tenUserToolbarsAtMost() {
    CCustomizeDialog dialog({}, {});
    for (int i = 0; i < 10; ++i)
        QVERIFY(dialog.NewToolbar());
    // The limit holds even when a name is given: ten ids, 59432 to 59441, and no eleventh.
    QVERIFY(!dialog.NewToolbar("eleventh"));
    QCOMPARE(dialog.Toolbars().size(), std::size_t(10));
    QCOMPARE(dialog.Toolbars().front().m_id, 59432);
    QCOMPARE(dialog.Toolbars().back().m_id, 59441);
    QCOMPARE(dialog.Toolbars().front().m_name, QString("Custom 1"));

    // A deleted toolbar's id is the next one given out.
    QVERIFY(dialog.DeleteToolbar(59435));
    // The id is gone after the first delete, so a second one reports false and changes nothing.
    QVERIFY(!dialog.DeleteToolbar(59435));
    QVERIFY(dialog.NewToolbar("Mine"));
    // The new toolbar takes the freed place at index 3 (59432 + 3) and not the end of the list.
    QCOMPARE(dialog.Toolbars()[3].m_id, 59435);
    QCOMPARE(dialog.Toolbars()[3].m_name, QString("Mine"));
}

// As the user does it: type a name, then New; select, type, then Rename.
void CustomizeTest::newTakesTheNameTypedBeforeIt() {
    CCustomizeDialog dialog({}, {});
    auto* name = dialog.findChild<QLineEdit*>("toolbarName");
    auto* add = dialog.findChild<QPushButton*>("new");
    auto* rename = dialog.findChild<QPushButton*>("rename");
    QVERIFY(name->isEnabled());
    QVERIFY(!rename->isEnabled());  // nothing to rename yet
    QTest::keyClicks(name, "Reports");
    add->click();
    QCOMPARE(name->text(), QString("Reports"));  // the new toolbar is the selected one
    QTest::keyClicks(name, " Audit");            // the field now reads "Reports Audit"
    add->click();
    // Not typed since the selection filled the field: the usual name.
    add->click();
    QStringList names;
    for (const UserToolbar& toolbar : dialog.Toolbars())
        names.append(toolbar.m_name);
    // The third is "Custom 3" although there is no "Custom 1" or "Custom 2": the number does not
    // count the default names.
    QCOMPARE(names, QStringList({"Reports", "Reports Audit", "Custom 3"}));

    // The field holds the selected toolbar's name, so typing without clearing would give "Custom
    // 3Daily".
    name->clear();
    QTest::keyClicks(name, "Daily");
    rename->click();
    QCOMPARE(dialog.Toolbars().size(), std::size_t(3));
    QCOMPARE(dialog.Toolbars()[2].m_name, QString("Daily"));
    QCOMPARE(dialog.Toolbars()[0].m_name, QString("Reports"));
}

void CustomizeTest::addAndRemoveCommands() {
    CCustomizeDialog dialog({}, {});
    // A command needs an existing toolbar, even when the id is inside the valid range.
    QVERIFY(!dialog.AddCommand(59432, ID_FILE_OPEN));  // no such toolbar yet
    QVERIFY(dialog.NewToolbar("Session"));
    QVERIFY(dialog.AddCommand(59432, ID_ANALYZE));
    QVERIFY(dialog.AddCommand(59432, ID_OPEN_AS_TEXT));
    QVERIFY(dialog.AddCommand(59432, ID_APP_ABOUT));
    // 4711 is not a known command, so it is refused and the toolbar keeps three buttons.
    QVERIFY(!dialog.AddCommand(59432, 4711));
    // Positions count from 0, so this removes ID_OPEN_AS_TEXT. Two buttons remain, at 0 and 1,
    // which is why position 2 is refused next.
    QVERIFY(dialog.RemoveButton(59432, 1));
    QVERIFY(!dialog.RemoveButton(59432, 2));
    QVERIFY(dialog.RenameToolbar(59432, "Work"));
    // A name of blanks is refused and "Work" stays.
    QVERIFY(!dialog.RenameToolbar(59432, "  "));
    const UserToolbar& toolbar = dialog.Toolbars().front();
    QCOMPARE(toolbar.m_name, QString("Work"));
    // Commands added by id carry the image index -1, so they point at none of the user images.
    QCOMPARE(toolbar.m_buttons, (std::vector<UserButton>{{ID_ANALYZE, -1}, {ID_APP_ABOUT, -1}}));
}

// The round trip includes a button with an image, a name with an ampersand and a toolbar without
// buttons.
void CustomizeTest::definitionsSurviveTheirText() {
    const UserToolbars toolbars{{59433, "A", {{ID_ANALYZE, -1}, {ID_APP_ABOUT, 2}}},
                                {59440, "B & C", {}}};
    QCOMPARE(ParseUserToolbars(SerializeUserToolbars(toolbars)), toolbars);
    // What cannot be one of ours is dropped: ids outside the range, a repeated id, unknown
    // commands.
    const QByteArray odd = R"([{"id":100,"name":"x","buttons":[]},
        {"id":59432,"name":"y","buttons":[{"command":4711,"image":-1},{"command":57601,"image":-1}]},
        {"id":59432,"name":"z","buttons":[]}])";
    // Id 100 is out of range. The first 59432 stays but loses command 4711, and the second 59432,
    // "z", is dropped because the first one wins. 57601 is ID_FILE_OPEN.
    QCOMPARE(ParseUserToolbars(odd), (UserToolbars{{59432, "y", {{ID_FILE_OPEN, -1}}}}));
    // Unreadable text gives an empty list, so a damaged setting means no user toolbars.
    QVERIFY(ParseUserToolbars("not json").empty());
}

void CustomizeTest::customisationSavedAndRestored() {
    test::CTempSettings temp;
    auto store = temp.Store();
    {
        // The first frame lives in its own block, so it is closed and destroyed before the second
        // one reads the store.
        CProgramSettings settings(store->LoadSettings());
        CMainFrame frame(*store, settings);
        frame.show();
        frame.SetUserToolbars({{59432, "Mine", {{ID_ANALYZE, -1}, {ID_APP_ABOUT, -1}}},
                               {59434, "Other", {{ID_FILE_OPEN, -1}}}});
        QCOMPARE(frame.UserToolbarWidgets().size(), 2);
        // Moves the second toolbar away from the default top area, so that its restored position
        // can be told from a fresh one.
        frame.addToolBar(Qt::BottomToolBarArea, frame.UserToolbarWidgets()[1]);
        frame.close();
    }
    CProgramSettings settings(store->LoadSettings());
    CMainFrame frame(*store, settings);
    frame.show();
    const QList<QToolBar*> bars = frame.UserToolbarWidgets();
    QCOMPARE(bars.size(), 2);
    QCOMPARE(bars[0]->windowTitle(), QString("Mine"));
    QCOMPARE(Commands(*bars[0]), QList<int>({ID_ANALYZE, ID_APP_ABOUT}));
    // The object name contains the toolbar's id. Qt matches saved toolbar positions by object
    // name, so the name must stay the same from one run to the next.
    QCOMPARE(bars[1]->objectName(), QString("UserToolbar59434"));
    QCOMPARE(frame.toolBarArea(bars[1]), Qt::BottomToolBarArea);
    QCOMPARE(frame.toolBarArea(bars[0]), Qt::TopToolBarArea);
}

void CustomizeTest::customizeCommandOpensTheDialog() {
    test::CTempSettings temp;
    auto store = temp.Store();
    CProgramSettings settings(store->LoadSettings());
    CMainFrame frame(*store, settings);
    frame.show();
    bool seen = false;
    // The action blocks in the modal dialog, so the edits are queued beforehand and end with
    // accept().
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<CCustomizeDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen = true;
        dialog->NewToolbar("From the dialog");
        // 59432 is right because the frame had no user toolbars, so the new one got the first id.
        dialog->AddCommand(59432, ID_FILE_OPEN);
        dialog->accept();
    });
    frame.Action(ID_VIEW_CUSTOMIZE)->trigger();
    QVERIFY(seen);
    QCOMPARE(frame.UserToolbarWidgets().size(), 1);
    QCOMPARE(Commands(*frame.UserToolbarWidgets()[0]), QList<int>({ID_FILE_OPEN}));
    // Saved at once, not only when the frame closes.
    QVERIFY(ParseUserToolbars(store->ReadLayout()->m_userToolbars).size() == 1);
}

void CustomizeTest::userImages() {
    test::CTempSettings temp;
    WriteStrip(temp.Path("UserImages.bmp"), 3);
    // The relative path finds the strip in the temporary folder, so CTempSettings must exist
    // before the call.
    const QList<QPixmap> images = LoadUserImages("./UserImages.bmp");
    QCOMPARE(images.size(), 3);
    const QImage first = images[0].toImage();
    QCOMPARE(first.size(), QSize(16, 15));
    QCOMPARE(first.pixelColor(0, 0).alpha(), 0);  // magenta is transparent
    QCOMPARE(first.pixelColor(8, 7), QColor(0, 128, 0));

    auto store = temp.Store();
    CProgramSettings settings(store->LoadSettings());
    // The frame has its images as soon as it is built, so the strip must be on disk by then.
    CMainFrame frame(*store, settings);
    QCOMPARE(frame.UserImages().size(), 3);
    // Image index 1 picks the second picture of the strip in place of the command's own icon; the
    // green pixel checked below shows it.
    frame.SetUserToolbars({{59432, "Pictured", {{ID_APP_ABOUT, 1}}}});
    QAction* button = frame.UserToolbarWidgets()[0]->actions().first();
    QCOMPARE(CommandIdOf(button), int(ID_APP_ABOUT));
    QCOMPARE(button->icon().pixmap(16, 15).toImage().pixelColor(8, 7), QColor(0, 128, 0));
}

void CustomizeTest::userImagesTooLargeOrBroken() {
    test::CTempSettings temp;
    QVERIFY(LoadUserImages("./UserImages.bmp").isEmpty());  // none there
    QFile broken(temp.Path("UserImages.bmp"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Begins with the letters of a bitmap file but is no bitmap, so loading has to fail on the
    // content and give an empty list.
    broken.write("BM not really a bitmap");
    broken.close();
    QVERIFY(LoadUserImages("./UserImages.bmp").isEmpty());

    WriteStrip(temp.Path("UserImages.bmp"), 4300);  // 16 x 15 x 4300 pixels: over 819,200 bytes
    // Confirms the premise: were the file under the limit, an empty result would say nothing about
    // the size check.
    QVERIFY(QFileInfo(temp.Path("UserImages.bmp")).size() > kMaxUserImagesBytes);
    QVERIFY(LoadUserImages("./UserImages.bmp").isEmpty());
}

QTEST_MAIN(CustomizeTest)
#include "CustomizeTest.moc"
