/*
 * Drives the Global Tables, Convert Dates and JDE settings dialogs through their own buttons and
 * fields, and checks what they leave on disk, on screen and in the messages. Tests that need an
 * installation lay out a jde.ini and spec files in a CConfigPrefix and hand its Locations() to the
 * dialog. The Global Tables list is filled while the dialog is constructed, so the files must be
 * written first. Messages go to a CRecordingNotifier, whose m_texts the tests compare. The last
 * test starts the whole application and reaches the same dialogs through the main frame's actions.
 */
#include "ConfigPrefix.h"
#include "TestSupport.h"

#include "app/Commands.h"
#include "config/JdeConfig.h"
#include "dialogs/ConvertDates.h"
#include "dialogs/GlobalTablesDialog.h"
#include "dialogs/JdeSettingsDialog.h"
#include "frame/MainFrame.h"
#include "frame/SondarApp.h"
#include "resources/ImageStrips.h"
#include "widgets/DateText.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>

using namespace sondar;
using namespace sondar::gui;
using test::CConfigPrefix;
using test::ConfigFixture;

// QtTest runs the private slots in the order declared here, with initTestCase first. A slot whose
// name ends in _data fills the rows for the slot of the same name, which then runs once per row.
class ConfigToolsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void globalTablesListsEverySpecFileSelected();
    void deleteSelectedDeletesOnlyTheSelected();
    void cancelDeletesNothing();
    void noInstallationPath();
    void sizesAndSorting();
    void aFileThatCannotBeDeletedIsReported();
    void enterAloneNeverDeletes();
    void dialogIds();
    void convertDates_data();
    void convertDates();
    void fullYearDateFormats_data();
    void fullYearDateFormats();
    void toJulian_data();
    void toJulian();
    void commandsOpenTheToolsAndReloadAround();
};

// Dates and sizes as a user of en_US reads them: its short date has a two-digit year.
void ConfigToolsTest::initTestCase() {
    InitResources();
    // Expected texts such as "3,000,000,000" and "3/7/2025" hold only under this default locale,
    // so a test that changes it has to put it back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

namespace {

// jde.ini with only B733 set, naming the installation in another case than
// the folder's, and two folders with three spec files each.
void WriteInstallation(const CConfigPrefix& prefix) {
    // B9 is present but empty, so the path has to come from B733. C:\e920 must also find the
    // folder drive_c/E920, although the case differs on a case-sensitive file system.
    prefix.WriteJdeIni("[INSTALL]\r\nB9=\r\nB733=C:\\e920\r\n");
    // The names are written out of order, "glbltbl.b" first, so a sorted list in the dialog cannot
    // come from the order of creation.
    for (const char* folder : {"PY920", "DV920"})
        for (const char* name : {"glbltbl.b", "glbltbl.a", "dddict.a"})
            prefix.Write(QStringLiteral("drive_c/E920/%1/spec/%2").arg(folder, name), "spec");
    // This one lies beside the spec files but is not to be listed: the dialog shows six rows, not
    // seven, and the file must outlive a delete.
    prefix.Write("drive_c/E920/DV920/spec/F0005.ddb", "other");
}

// Turns the list into one line per row, top to bottom: path, size and whether it is selected. A
// row for DV920/spec/dddict.a holding the four bytes "spec" reads "DV920/spec/dddict.a 4
// selected".
QStringList Rows(const CGlobalTablesDialog& dialog, const CConfigPrefix& prefix) {
    QStringList rows;
    const QString root = prefix.Path("drive_c/E920/");
    for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = dialog.List()->topLevelItem(i);
        // The prefix is cut off by length and not compared, so the first column must hold the full
        // path below root for the result to make sense.
        rows.append(item->text(0).mid(root.size()) + " " + item->text(1) +
                    (item->isSelected() ? " selected" : ""));
    }
    return rows;
}

bool Exists(const CConfigPrefix& prefix, const QString& relative) {
    return QFileInfo::exists(prefix.Path(relative));
}

// Every spec file WriteInstallation made is still there.
bool AllSpecFilesKept(const CConfigPrefix& prefix) {
    // Both name lists repeat those in WriteInstallation. A file added there has to be added here
    // too, or its loss would go unnoticed.
    for (const char* folder : {"PY920", "DV920"})
        for (const char* name : {"glbltbl.b", "glbltbl.a", "dddict.a"})
            if (!Exists(prefix, QStringLiteral("drive_c/E920/%1/spec/%2").arg(folder, name)))
                return false;
    return true;
}

}  // namespace

// Two folders with three files each give six rows, sorted by path and all selected from the start.
// Clicking Delete without touching the list therefore means deleting everything.
void ConfigToolsTest::globalTablesListsEverySpecFileSelected() {
    CConfigPrefix prefix;
    WriteInstallation(prefix);
    test::CRecordingNotifier notifier;
    CGlobalTablesDialog dialog(prefix.Locations(), notifier);
    // Watches the list's model for broken rules, such as wrong parents or row counts, and reports
    // them as failures of this test.
    QAbstractItemModelTester tester(dialog.List()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Global Tables"));
    QCOMPARE(dialog.List()->headerItem()->text(0), QStringLiteral("Spec File"));
    QCOMPARE(dialog.List()->headerItem()->text(1), QStringLiteral("Size"));
    QCOMPARE(Rows(dialog, prefix),
             QStringList({"DV920/spec/dddict.a 4 selected", "DV920/spec/glbltbl.a 4 selected",
                          "DV920/spec/glbltbl.b 4 selected", "PY920/spec/dddict.a 4 selected",
                          "PY920/spec/glbltbl.a 4 selected", "PY920/spec/glbltbl.b 4 selected"}));
    // Finding an installation is silent; the notifier is used when something goes wrong.
    QVERIFY(notifier.m_texts.isEmpty());
}

void ConfigToolsTest::deleteSelectedDeletesOnlyTheSelected() {
    CConfigPrefix prefix;
    WriteInstallation(prefix);
    test::CRecordingNotifier notifier;
    CGlobalTablesDialog dialog(prefix.Locations(), notifier);
    dialog.show();
    // Sorted the other way first: rows keep their own files whatever their order.
    dialog.List()->sortItems(0, Qt::DescendingOrder);
    // Two rows end in "glbltbl.a". In descending order PY920 comes before DV920, so index 1 is the
    // DV920 one, which the next line confirms.
    QTreeWidgetItem* kept = dialog.List()->findItems("glbltbl.a", Qt::MatchEndsWith)[1];
    QVERIFY(kept->text(0).contains("DV920"));
    kept->setSelected(false);
    QStringList asked;
    // Replaces the question box, which would otherwise wait for a user. The text is kept for the
    // comparison below, and returning true means yes.
    dialog.SetDeleteQuestion([&asked](QWidget*, const QString& question) {
        asked.append(question);
        return true;
    });
    dialog.DeleteButton()->click();

    // Six rows less the deselected one: the count follows the selection, not the length of the
    // list.
    QCOMPARE(asked, QStringList{"Delete 5 files?"});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Two files must survive for different reasons: the first was listed but deselected, the
    // second was never listed.
    QVERIFY(Exists(prefix, "drive_c/E920/DV920/spec/glbltbl.a"));
    QVERIFY(Exists(prefix, "drive_c/E920/DV920/spec/F0005.ddb"));
    for (const char* gone : {"DV920/spec/glbltbl.b", "DV920/spec/dddict.a", "PY920/spec/glbltbl.a",
                             "PY920/spec/glbltbl.b", "PY920/spec/dddict.a"})
        QVERIFY2(!Exists(prefix, QStringLiteral("drive_c/E920/") + gone), gone);
    QVERIFY(notifier.m_texts.isEmpty());
}

void ConfigToolsTest::cancelDeletesNothing() {
    CConfigPrefix prefix;
    WriteInstallation(prefix);
    test::CRecordingNotifier notifier;
    CGlobalTablesDialog dialog(prefix.Locations(), notifier);
    // All six are selected before Cancel is clicked, so a Cancel that deleted anything would show
    // in the check below.
    QCOMPARE(dialog.List()->selectedItems().size(), 6);
    dialog.CancelButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(AllSpecFilesKept(prefix));
}

void ConfigToolsTest::noInstallationPath() {
    CConfigPrefix prefix;
    // The only release entry is empty, so there is no path to search. The spec file written next
    // does exist on disk, which shows that the dialog does not look for it by other means.
    prefix.WriteJdeIni("[INSTALL]\r\nB9=\r\n");
    prefix.Write("drive_c/E920/DV920/spec/glbltbl.a", "spec");
    test::CRecordingNotifier notifier;
    CGlobalTablesDialog dialog(prefix.Locations(), notifier);
    // The message arrives during construction, before the dialog is shown, and the dialog stays
    // usable with an empty list.
    QCOMPARE(notifier.m_texts, QStringList{"Could not determine installation path."});
    QCOMPARE(dialog.List()->topLevelItemCount(), 0);
    bool asked = false;
    // The assignment is also the return value, so the answer would be yes if the question were
    // ever put.
    dialog.SetDeleteQuestion([&asked](QWidget*, const QString&) { return asked = true; });
    dialog.DeleteButton()->click();
    QVERIFY(!asked);  // nothing to delete, nothing to ask
    // With no rows, Delete still closes the dialog as accepted.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(Exists(prefix, "drive_c/E920/DV920/spec/glbltbl.a"));
}

// The sizes 9, 10 and 3,000,000,000 tell a numeric sort from a text sort: as text, "10" and
// "3,000,000,000" would both come before "9".
void ConfigToolsTest::sizesAndSorting() {
    CConfigPrefix prefix;
    prefix.WriteJdeIni("[INSTALL]\r\nB9=C:\\E920\r\n");
    const QString big = prefix.Write("drive_c/E920/b/spec/ddtext.ddb", "");
    // Three billion is above 2,147,483,647, so a size kept in a signed 32-bit number would come
    // out wrong, both in the column and in the sort.
    std::filesystem::resize_file(QFile::encodeName(big).toStdString(), 3000000000ull);  // sparse
    prefix.Write("drive_c/E920/A/spec/glbltbl.xdb", QByteArray(10, 'x'));
    prefix.Write("drive_c/E920/c/spec/dddict.ddb", QByteArray(9, 'x'));
    test::CRecordingNotifier notifier;
    CGlobalTablesDialog dialog(prefix.Locations(), notifier);
    QCOMPARE(Rows(dialog, prefix), QStringList({"A/spec/glbltbl.xdb 10 selected",
                                                "b/spec/ddtext.ddb 3,000,000,000 selected",
                                                "c/spec/dddict.ddb 9 selected"}));
    // Setting the indicator re-sorts the list as a click on the header would. Column 1 must
    // compare the byte counts and not the grouped text shown.
    dialog.List()->header()->setSortIndicator(1, Qt::AscendingOrder);
    QCOMPARE(Rows(dialog, prefix),
             QStringList({"c/spec/dddict.ddb 9 selected", "A/spec/glbltbl.xdb 10 selected",
                          "b/spec/ddtext.ddb 3,000,000,000 selected"}));
    // Back to the path column, now descending: c, b, A. The sizes must travel with their rows.
    dialog.List()->header()->setSortIndicator(0, Qt::DescendingOrder);
    QCOMPARE(Rows(dialog, prefix), QStringList({"c/spec/dddict.ddb 9 selected",
                                                "b/spec/ddtext.ddb 3,000,000,000 selected",
                                                "A/spec/glbltbl.xdb 10 selected"}));
}

void ConfigToolsTest::aFileThatCannotBeDeletedIsReported() {
    CConfigPrefix prefix;
    prefix.WriteJdeIni("[INSTALL]\r\nB9=C:\\E920\r\n");
    prefix.Write("drive_c/E920/DV920/spec/glbltbl.ddb", "spec");
    // Its name passes the filter, so it is listed like a file, but it is not removed like one.
    // That gives a dependable failure without changing permissions.
    QDir().mkpath(prefix.Path("drive_c/E920/DV920/spec/glbltbl.dir"));  // a folder that matches
    test::CRecordingNotifier notifier;
    CGlobalTablesDialog dialog(prefix.Locations(), notifier);
    QCOMPARE(dialog.List()->topLevelItemCount(), 2);
    dialog.SetDeleteQuestion([](QWidget*, const QString&) { return true; });
    dialog.DeleteButton()->click();
    // One failure neither stops the run nor keeps the dialog open: the real file is gone and the
    // dialog is accepted.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!Exists(prefix, "drive_c/E920/DV920/spec/glbltbl.ddb"));
    QVERIFY(Exists(prefix, "drive_c/E920/DV920/spec/glbltbl.dir"));
    QCOMPARE(notifier.m_texts, QStringList{"1 file could not be deleted."});
    // Compares just the path and the colon, since the reason that follows is not fixed by this
    // test.
    QVERIFY2(notifier.m_details[0].startsWith(prefix.Path("drive_c/E920/DV920/spec/glbltbl.dir: ")),
             qPrintable(notifier.m_details[0]));
}

// The real question box, answered by the keyboard: Enter on the dialog asks,
// Enter on the question says No.
void ConfigToolsTest::enterAloneNeverDeletes() {
    CConfigPrefix prefix;
    WriteInstallation(prefix);
    test::CRecordingNotifier notifier;
    CGlobalTablesDialog dialog(prefix.Locations(), notifier);
    dialog.show();
    // The window must be on screen before keys are sent to it and before a modal box opens over
    // it.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QString question;
    QString defaultButton;
    // Queued before the key press, because the question box runs its own event loop inside
    // keyClick and nothing after that call runs until the box closes. The timer fires in that
    // inner loop and answers the box.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Without a box the strings stay empty, and the comparison of the question below fails.
        if (box == nullptr) return;
        question = box->text();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::keyClick(dialog.List(), Qt::Key_Return);
    QCOMPARE(question, QStringLiteral("Delete 6 files?"));
    // Button texts can carry an ampersand for the shortcut key, which is dropped before comparing.
    QCOMPARE(defaultButton.remove('&'), QStringLiteral("No"));
    QVERIFY(dialog.isVisible());  // still open, nothing deleted, the selection kept
    QCOMPARE(dialog.List()->selectedItems().size(), 6);
    QVERIFY(AllSpecFilesKept(prefix));

    // One file: the question says so, and its Escape is No as well.
    const auto box = CGlobalTablesDialog::MakeDeleteQuestion(nullptr, "Delete 1 file?");
    QCOMPARE(box->escapeButton(), box->button(QMessageBox::No));
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
}

// Dialog ids and control ids are separate sets of numbers. 339 is both the Global Tables dialog
// and the Julian input field, and 342 both the Convert Dates dialog and its picker, so a number
// means nothing without its property name.
void ConfigToolsTest::dialogIds() {
    CConfigPrefix prefix;
    test::CRecordingNotifier notifier;
    CGlobalTablesDialog tables(prefix.Locations(), notifier);
    QCOMPARE(tables.property("dialogId").toInt(), 339);
    QCOMPARE(tables.List()->property("controlId").toInt(), 338);
    CConvertDates dates(notifier);
    QCOMPARE(dates.property("dialogId").toInt(), 342);
    QCOMPARE(dates.JulianInput()->property("controlId").toInt(), 339);
    QCOMPARE(dates.Picker()->property("controlId").toInt(), 342);
    QCOMPARE(dates.JulianResult()->property("controlId").toInt(), 344);
    const config::JdeConfig config(prefix.Locations());
    CJdeSettingsDialog settings(config, notifier);
    QCOMPARE(settings.property("dialogId").toInt(), 346);
    QCOMPARE(
        settings.findChild<QPushButton*>(QStringLiteral("apply"))->property("controlId").toInt(),
        357);
}

// The last three digits are the day of the year and whatever stands before them is the number of
// years since 1900. 125066 is 1900 + 125 = 2025, day 66: 31 + 28 leaves 7, so 7 March.
void ConfigToolsTest::convertDates_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("julian");
    QTest::addColumn<QString>("shown");  // empty: "Invalid Julian Date"

    // clang-format off
    QTest::newRow("2025")                  << "125066"   << "125066"  << "3/7/2025";
    QTest::newRow("1999")                  << "99365"    << "99365"   << "12/31/1999";
    // Day 60 of a leap year is 31 + 29, so 29 February. The next row has the same day in 2001,
    // where it is already 1 March.
    QTest::newRow("leap")                  << "100060"   << "100060"  << "2/29/2000";
    QTest::newRow("common")                << "101060"   << "101060"  << "3/1/2001";
    // Three digits leave nothing for the year, which then counts as 0, so 1900.
    QTest::newRow("1900")                  << "001"      << "001"     << "1/1/1900";
    QTest::newRow("2000")                  << "100001"   << "100001"  << "1/1/2000";
    // Only the leading 1 separates 1908 from 2008 in this pair, and both are leap years, so a
    // result with a two-digit year could not tell them apart.
    QTest::newRow("1908 leap day")         << "8060"     << "8060"    << "2/29/1908";
    QTest::newRow("2008 leap day")         << "108060"   << "108060"  << "2/29/2008";
    // 366 is accepted in a common year as well and runs over: 2025 has 365 days, so the result is
    // 1 January 2026.
    QTest::newRow("day 366")               << "125366"   << "125366"  << "1/1/2026";
    QTest::newRow("letters are not typed") << "12a5x066" << "125066"  << "3/7/2025";
    // Fewer than three digits cannot hold a day. This row and the next show that the field takes
    // any number of digits and that the length is judged on conversion.
    QTest::newRow("short")                 << "12"       << "12"      << "";
    QTest::newRow("long")                  << "1234567"  << "1234567" << "";
    // Day 0 and day 367 lie just outside the accepted range of 1 to 366.
    QTest::newRow("day 0")                 << "125000"   << "125000"  << "";
    QTest::newRow("day 367")               << "125367"   << "125367"  << "";
    // clang-format on
}

void ConfigToolsTest::convertDates() {
    QFETCH(QString, typed);
    QFETCH(QString, julian);
    QFETCH(QString, shown);
    test::CRecordingNotifier notifier;
    CConvertDates dialog(notifier);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Convert Dates"));
    // Text from an earlier conversion must not stay beside an error, so the field starts filled
    // and has to end up empty on invalid input.
    dialog.GregorianResult()->setText(QStringLiteral("left over"));
    // Sent as key presses, not with setText, so that the field's own filter sees them and drops
    // the letters.
    QTest::keyClicks(dialog.JulianInput(), typed);
    QCOMPARE(dialog.JulianInput()->text(), julian);
    dialog.ToGregorianButton()->click();
    if (!shown.isEmpty()) {
        QCOMPARE(dialog.GregorianResult()->text(), shown);
        QVERIFY(notifier.m_texts.isEmpty());
    } else {
        QCOMPARE(dialog.GregorianResult()->text(), QString());
        QCOMPARE(notifier.m_texts, QStringList{"Invalid Julian Date"});
    }
}

// Each locale keeps its order, separators and leading zeros, but the year has four digits. 1908 is
// chosen because "08" could as well be 2008.
void ConfigToolsTest::fullYearDateFormats_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");  // 29 February 1908
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "M/d/yyyy"
                           << "2/29/1908";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "dd.MM.yyyy"
                           << "29.02.1908";
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "dd/MM/yyyy"
                           << "29/02/1908";
    QTest::newRow("ja_JP") << QLocale(QLocale::Japanese, QLocale::Japan) << "yyyy/MM/dd"
                           << "1908/02/29";
}

void ConfigToolsTest::fullYearDateFormats() {
    QFETCH(QLocale, locale);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    QCOMPARE(FullYearDateFormat(locale), format);
    QCOMPARE(FullYearDate(QDate(1908, 2, 29), locale), shown);
    // The picker shows the same, so a date of any century can be read and picked.
    QLocale::setDefault(locale);
    test::CRecordingNotifier notifier;
    CConvertDates dialog(notifier);
    dialog.Picker()->setDate(QDate(1908, 2, 29));
    QCOMPARE(dialog.Picker()->text(), shown);
    // Restores the locale set in initTestCase for the rows and tests that follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// The reverse direction writes the years since 1900 and then the day padded to three digits. 1
// January 1900 gives 0 and 001, so "0001". 31 December 1899 gives -1 and 365, so "-1365": the
// parts are joined as text, not added up as -1000 + 365.
void ConfigToolsTest::toJulian_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("julian");
    QTest::newRow("2025") << QDate(2025, 3, 7) << "125066";
    QTest::newRow("1999") << QDate(1999, 12, 31) << "99365";
    QTest::newRow("1900") << QDate(1900, 1, 1) << "0001";
    QTest::newRow("1899") << QDate(1899, 12, 31) << "-1365";
}

void ConfigToolsTest::toJulian() {
    QFETCH(QDate, date);
    QFETCH(QString, julian);
    test::CRecordingNotifier notifier;
    CConvertDates dialog(notifier);
    // A new dialog starts on today's date.
    QCOMPARE(dialog.Picker()->date(), QDate::currentDate());
    dialog.Picker()->setDate(date);
    dialog.ToJulianButton()->click();
    QCOMPARE(dialog.JulianResult()->text(), julian);
}

void ConfigToolsTest::commandsOpenTheToolsAndReloadAround() {
    CConfigPrefix prefix;
    prefix.WriteJdeIni("[DEBUG]\r\nDebugFile=c:\\first.log\r\n[INSTALL]\r\nB9=C:\\E920\r\n");
    // Leads the application to the test's prefix and must be set before it starts. SONDAR_JDE_INI
    // is removed next, so that a value from the surrounding shell plays no part.
    qputenv("WINEPREFIX", QFile::encodeName(prefix.Path()));
    qunsetenv("SONDAR_JDE_INI");
    test::CTempSettings temp;
    auto store = temp.Store();
    test::CRecordingNotifier notifier;
    test::CFakeLoader loader;
    CSondarApp app(notifier, loader, *store);
    QVERIFY(app.InitInstance({"sondar"}));
    // Drops anything reported during start-up, so the comparison at the end sees only what the
    // commands caused.
    notifier.m_texts.clear();
    QCOMPARE(app.JdeConfiguration().m_debugFile, "c:\\first.log");

    // None of the three tools needs an open document, so their actions are enabled right after
    // start-up.
    for (int id : {ID_GLOBAL_TABLES, ID_CONVERT_DATES, ID_JDE_SETTINGS})
        QVERIFY(app.MainFrame()->Action(id)->isEnabled());

    // The file changes after start-up: the dialog shows it, and what it writes
    // is what the program knows afterwards.
    prefix.WriteJdeIni("[DEBUG]\r\nDebugFile=c:\\second.log\r\n");
    QString shown;
    // The trigger below blocks while the dialog is open, so the timer is queued first and works on
    // the dialog from inside its event loop. It must close the dialog, or trigger() would not
    // return.
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<CJdeSettingsDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        // A setting is addressed by file, section and key.
        CJDEPropSetting* debugFile = dialog->Find({"JDE.INI", "DEBUG", "DebugFile"});
        shown = debugFile->Value();
        debugFile->SetValue(QStringLiteral("c:\\third.log"));
        dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    });
    app.MainFrame()->Action(ID_JDE_SETTINGS)->trigger();
    // Start-up had read first.log. Seeing second.log means the file was read again before the
    // dialog opened, and third.log on the next line means it was read again, or taken over, after
    // OK.
    QCOMPARE(shown, QStringLiteral("c:\\second.log"));
    QCOMPARE(app.JdeConfiguration().m_debugFile, "c:\\third.log");

    for (int id : {ID_GLOBAL_TABLES, ID_CONVERT_DATES}) {
        QString title;
        QTimer::singleShot(0, [&title] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog == nullptr) return;
            title = dialog->windowTitle();
            // Rejecting ends the dialog's loop and lets trigger() return, with nothing deleted or
            // converted.
            static_cast<QDialog*>(dialog)->reject();
        });
        app.MainFrame()->Action(id)->trigger();
        QCOMPARE(title, id == ID_GLOBAL_TABLES ? QStringLiteral("Global Tables")
                                               : QStringLiteral("Convert Dates"));
    }
    // The jde.ini written by the settings has no installation path any more.
    QCOMPARE(notifier.m_texts, QStringList{"Could not determine installation path."});
    qunsetenv("WINEPREFIX");
}

QTEST_MAIN(ConfigToolsTest)
#include "ConfigToolsTest.moc"
