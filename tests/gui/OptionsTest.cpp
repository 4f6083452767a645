/*
 * Drives the options dialog through its named child widgets and compares what it shows, and the
 * settings it hands back, with expected values. Each test builds its own dialog from a settings
 * value and never shows it, so no test depends on another. Edits live in the widgets until
 * accept() turns them into the settings that Result() returns, so the result is read only after
 * that call.
 */
#include "TestSupport.h"

#include "dialogs/OptionsDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace sondar;
using namespace sondar::gui;

// Qt Test runs each private slot as a test, except that the slot ending in _data supplies the rows
// for the slot it is named after.
class OptionsTest : public QObject {
    Q_OBJECT
private slots:
    void opening();
    void removeAndToggle();
    void add();
    void okTurnsTheFieldsIntoSettings_data();
    void okTurnsTheFieldsIntoSettings();
    void chooseFont();
};

namespace {

// The names run from e to a because the dialog lists them in reverse. Only c.exe is off, so
// toggling can be seen in both directions. Every other setting keeps its default.
CSondarSettings Five() {
    CSondarSettings settings;
    settings.m_jdeApps = {
        {"e.exe", true}, {"d.exe", true}, {"c.exe", false}, {"b.exe", true}, {"a.exe", true}};
    return settings;
}

// The list from top to bottom, one string a row with name and status joined by a space, such as
// "c.exe Off".
QStringList Rows(const COptionsDlg& dialog) {
    QStringList rows;
    for (int r = 0; r < dialog.Apps()->topLevelItemCount(); ++r)
        rows.append(dialog.Apps()->topLevelItem(r)->text(0) + " " +
                    dialog.Apps()->topLevelItem(r)->text(1));
    return rows;
}

// Looks the field up by object name, so a name changed in the dialog must change here too;
// findChild gives null when nothing matches.
QLineEdit* FieldOf(const COptionsDlg& dialog, const char* name) {
    return dialog.findChild<QLineEdit*>(name);
}

}  // namespace

void OptionsTest::opening() {
    CSondarSettings settings = Five();
    settings.m_autoRefresh = false;
    settings.m_rate = 25;
    COptionsDlg dialog(settings);
    QCOMPARE(dialog.windowTitle(), QString("Sondar Options"));
    // Each row goes in at the top: the list shows the settings reversed.
    QCOMPARE(Rows(dialog),
             QStringList({"a.exe On", "b.exe On", "c.exe Off", "d.exe On", "e.exe On"}));
    QCOMPARE(dialog.Apps()->headerItem()->text(0), QString("Application"));
    QCOMPARE(dialog.Apps()->headerItem()->text(1), QString("Status"));
    QCOMPARE(dialog.Apps()->columnWidth(0), 200);
    QVERIFY(!dialog.findChild<QCheckBox*>("AutoRefresh")->isChecked());
    QCOMPARE(FieldOf(dialog, "Rate")->text(), QString("25"));
    QVERIFY(!FieldOf(dialog, "Rate")->isEnabled());
    // Ticking the box later does not change the field.
    dialog.findChild<QCheckBox*>("AutoRefresh")->setChecked(true);
    QVERIFY(!FieldOf(dialog, "Rate")->isEnabled());
    // Five() sets no font or threshold, so these are the defaults of the settings.
    QCOMPARE(FieldOf(dialog, "FontName")->text(), QString("Courier New"));
    QCOMPARE(FieldOf(dialog, "FontSize")->text(), QString("14"));
    QVERIFY(FieldOf(dialog, "FontName")->isReadOnly());
    QCOMPARE(FieldOf(dialog, "Threshold")->text(), QString("1.000000"));

    // A stored rate past a day shows as the day it runs at; typing cannot go past it.
    settings.m_autoRefresh = true;
    settings.m_rate = 2147483647;
    COptionsDlg large(settings);
    QLineEdit& rate = *FieldOf(large, "Rate");
    QCOMPARE(rate.text(), QString("86400"));
    // Cleared first because 86400 already fills the five digits the field takes. Of the eleven
    // digits typed next, 99999 stays, still above a day, and accept() brings it down to 86400.
    rate.clear();
    QTest::keyClicks(&rate, "99999999999");
    QCOMPARE(rate.text(), QString("99999"));
    large.accept();
    QCOMPARE(large.Result().m_rate, 86400);
}

void OptionsTest::removeAndToggle() {
    COptionsDlg dialog(Five());
    // Both rows have to be selected at once. Each flips from its own state: b.exe goes off while
    // c.exe goes on.
    dialog.Apps()->topLevelItem(1)->setSelected(true);
    dialog.Apps()->topLevelItem(2)->setSelected(true);
    dialog.findChild<QPushButton*>("ToggleStatus")->click();
    QCOMPARE(Rows(dialog),
             QStringList({"a.exe On", "b.exe Off", "c.exe On", "d.exe On", "e.exe On"}));
    // The selection outlives the toggle, so the same two rows go.
    dialog.findChild<QPushButton*>("Remove")->click();
    QCOMPARE(Rows(dialog), QStringList({"a.exe On", "d.exe On", "e.exe On"}));
}

void OptionsTest::add() {
    COptionsDlg dialog(Five());
    dialog.findChild<QPushButton*>("Add")->click();  // an empty field adds nothing
    QCOMPARE(dialog.Apps()->topLevelItemCount(), 5);
    // A name already listed is added again, switched on, and the field keeps its text.
    FieldOf(dialog, "AppName")->setText("a.exe");
    dialog.findChild<QPushButton*>("Add")->click();
    QCOMPARE(FieldOf(dialog, "AppName")->text(), QString("a.exe"));
    QCOMPARE(Rows(dialog).mid(0, 2), QStringList({"a.exe On", "a.exe On"}));
}

void OptionsTest::okTurnsTheFieldsIntoSettings_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<int>("storedRate");
    QTest::addColumn<float>("storedThreshold");
    QTest::newRow("plain") << "20"
                           << "2.5" << 20 << 2.5f;
    // The leading number counts and the rest is dropped: "15s" gives 15.
    QTest::newRow("trailing text") << "15s"
                                   << "0.75 s" << 15 << 0.75f;
    // The rate is held to 1 s .. 1 day, the rates the process list runs at.
    QTest::newRow("empty") << ""
                           << "" << 1 << 0.0f;
    // Text without a number reads as 0, which the rate raises to 1 while the threshold keeps it.
    QTest::newRow("no number") << "x"
                               << "abc" << 1 << 0.0f;
    QTest::newRow("zero") << "0"
                          << "1" << 1 << 1.0f;
    QTest::newRow("a day") << "86400"
                           << "1" << 86400 << 1.0f;
    QTest::newRow("past a day") << "86401"
                                << "1" << 86400 << 1.0f;
    QTest::newRow("past int") << "99999999999"
                              << "1" << 86400 << 1.0f;
}

void OptionsTest::okTurnsTheFieldsIntoSettings() {
    QFETCH(QString, rate);
    QFETCH(QString, threshold);
    QFETCH(int, storedRate);
    QFETCH(float, storedThreshold);
    COptionsDlg dialog(Five());
    // The top row is a.exe, the last of the settings, so its change comes first in the stored
    // list.
    dialog.Apps()->topLevelItem(0)->setSelected(true);
    dialog.ToggleStatus();
    // The rate is still read from its field and stored with refreshing off.
    dialog.findChild<QCheckBox*>("AutoRefresh")->setChecked(false);
    FieldOf(dialog, "Rate")->setText(rate);
    FieldOf(dialog, "Threshold")->setText(threshold);
    dialog.accept();
    const CSondarSettings& result = dialog.Result();
    QVERIFY(!result.m_autoRefresh);
    QCOMPARE(result.m_rate, storedRate);
    QCOMPARE(result.m_analysis.m_threshold, storedThreshold);
    // Stored top to bottom: the order is reversed by each confirmation.
    QStringList apps;
    for (const tagTraceApp& app : result.m_jdeApps)
        apps.append(QString::fromStdString(app.m_imageName) + (app.m_enabled ? " on" : " off"));
    QCOMPARE(apps, QStringList({"a.exe off", "b.exe on", "c.exe off", "d.exe on", "e.exe on"}));
}

void OptionsTest::chooseFont() {
    COptionsDlg dialog(Five());
    QFont asked;
    // Stands in for the font dialog, which would wait for a user, and records the font offered as
    // the starting choice.
    dialog.SetFontChooser([&asked](const QFont& initial, QWidget*) -> std::optional<QFont> {
        asked = initial;
        QFont chosen(QStringLiteral("Courier New"));
        chosen.setPointSizeF(10.7);
        return chosen;
    });
    dialog.findChild<QPushButton*>("ChooseFont")->click();
    QCOMPARE(asked.family(), QString("Courier New"));
    QCOMPARE(asked.pointSize(), 14);
    QCOMPARE(FieldOf(dialog, "FontName")->text(), QString("Courier New"));
    // The fraction is cut, not rounded: 10.7 becomes 10.
    QCOMPARE(FieldOf(dialog, "FontSize")->text(), QString("10"));
    dialog.accept();
    QCOMPARE(dialog.Result().m_fontHeight, 10);
    QCOMPARE(dialog.Result().m_fontName, std::string("Courier New"));

    COptionsDlg cancelled(Five());
    // An empty optional means the user cancelled, and the size stays at 14.
    cancelled.SetFontChooser([](const QFont&, QWidget*) { return std::optional<QFont>(); });
    cancelled.ChooseFont();
    QCOMPARE(FieldOf(cancelled, "FontSize")->text(), QString("14"));
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(OptionsTest)
#include "OptionsTest.moc"
