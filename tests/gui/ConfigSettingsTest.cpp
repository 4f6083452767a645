#include "ConfigPrefix.h"
#include "TestSupport.h"

#include "config/JdeConfig.h"
#include "dialogs/JdeSettingsDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>
#include <optional>

using namespace sondar;
using namespace sondar::gui;
using test::CConfigPrefix;
using test::ConfigFixture;

class ConfigSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void gridShowsBothGroupsAsTabled();
    void withoutWebApplicationLoggingIsEmpty();
    void okAfterChangingDebugFileWritesOneKey();
    void nothingChangedWritesNothing();
    void cancelWritesNothing();
    void applyWritesAgainAndLoggingGoesToItsSection();
    void editorsOfferTheirChoices();
    void aFileThatCannotBeWrittenIsReported();
    void jdeIniOfEveryKind();
    void aJdeIniThatCannotBeReadIsToldOnOpening();
};

namespace {

// The grid as indented text: groups by name, properties as "name = value",
// a changed value marked with "*".
void Print(const QTreeWidgetItem& item, int depth, QString& out) {
    const auto& property = static_cast<const CGridProperty&>(item);
    out += QString(depth * 2, QLatin1Char(' ')) + property.Name();
    if (!property.IsGroup())
        out += QStringLiteral(" = ") + property.Value() + (property.IsModified() ? "*" : "");
    out += QLatin1Char('\n');
    for (int i = 0; i < item.childCount(); ++i)
        Print(*item.child(i), depth + 1, out);
}

QString Printed(const CJdeSettingsDialog& dialog) {
    QString out;
    for (int i = 0; i < dialog.Grid().GroupCount(); ++i)
        Print(*dialog.Grid().Group(i), 0, out);
    return out;
}

// Edits a value the way a user does: the editor opens on the value cell,
// takes the text, and Enter commits it.
void EditInPlace(CJdeSettingsDialog& dialog, CGridProperty& property, const QString& text) {
    QTreeWidget* tree = dialog.Grid().Tree();
    // Becoming current opens the editor, as a click on the value does.
    tree->setCurrentItem(&property, 1);
    auto* line = tree->viewport()->findChild<QLineEdit*>();
    QVERIFY(line != nullptr);
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    // The delegate commits on its next turn of the event loop.
    QTRY_VERIFY(tree->viewport()->findChild<QLineEdit*>() == nullptr);
}

// The prefix with the real jde.ini and jdelog.properties; a test may write
// other files before it opens the dialog over them.
struct CSettingsFixture {
    CSettingsFixture() {
        prefix.WriteJdeIni();
        prefix.WriteWebApplication();
    }
    CJdeSettingsDialog& Open() {
        config.emplace(prefix.Locations());
        dialog = std::make_unique<CJdeSettingsDialog>(*config, notifier);
        return *dialog;
    }

    CConfigPrefix prefix;
    std::optional<config::JdeConfig> config;
    test::CRecordingNotifier notifier;
    std::unique_ptr<CJdeSettingsDialog> dialog;
};

QPushButton* Button(const CJdeSettingsDialog& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

}  // namespace

void ConfigSettingsTest::gridShowsBothGroupsAsTabled() {
    CSettingsFixture f;
    CJdeSettingsDialog& dialog = f.Open();
    // No QAbstractItemModelTester here: Qt 6.4's own QTreeWidget model fails its
    // child-index check with any nested item, so the grid is checked row by row.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("JDE Settings"));

    const QString level = QString::fromStdString(f.config->m_debugLevel);
    const QString expected = QStringLiteral(
                                 "JDE.INI\n"
                                 "  DEBUG\n"
                                 "    Output = NONE\n"
                                 "    Level = %1\n"
                                 "    DebugFile = c:\\jdedebug.log\n"
                                 "    JobFile = c:\\jde.log\n"
                                 "  SECURITY\n"
                                 "    SecurityServer = magnun\n"
                                 "  JDEMAIL\n"
                                 "    Rule1 = 90|OPT|MAILSERVER=gmsmtp01.oraclecorp.com\n"
                                 "  JDENET\n"
                                 "    serviceNameConnect = 6016\n"
                                 "    serviceNameListen = 6016\n"
                                 "  UBE\n"
                                 "    UBEDebugLevel = 0\n"
                                 "    UBESaveLogFile = 0\n"
                                 "LOCALWEB\n"
                                 "  Logging\n"
                                 "    E1LOG\n"
                                 "      FILE = \\\\jderoot.log\n"
                                 "      LEVEL = WARN\n"
                                 "      FORMAT = APPS\n"
                                 "      MAXFILESIZE = 10MB\n"
                                 "      MAXBACKUPINDEX = 20\n"
                                 "      APPEND = TRUE\n"
                                 "      COMPONENT = ALL\n"
                                 "    LOG1\n"
                                 "      FILE = \\\\jas.log\n"
                                 "      LEVEL = APP\n"
                                 "      FORMAT = APPS\n"
                                 "      MAXFILESIZE = 10MB\n"
                                 "      MAXBACKUPINDEX = 20\n"
                                 "      APPEND = TRUE\n"
                                 "      COMPONENT = RUNTIME|JAS|JDBJ\n")
                                 .arg(level);
    QCOMPARE(Printed(dialog), expected);

    CJDEPropSetting* debugFile = dialog.Find({"JDE.INI", "DEBUG", "DebugFile"});
    QVERIFY(debugFile != nullptr);
    QCOMPARE(debugFile->m_file, f.prefix.Locations().m_jdeIni);
    QCOMPARE(debugFile->m_section, QStringLiteral("DEBUG"));
    CJDEPropSetting* level1 = dialog.Find({"LOCALWEB", "Logging", "LOG1", "LEVEL"});
    QVERIFY(level1 != nullptr);
    QCOMPARE(QString::fromStdString(level1->m_file),
             f.prefix.Path(QString::fromLatin1(CConfigPrefix::kLogProperties)));
    QCOMPARE(level1->m_section, QStringLiteral("LOG1"));

    // Selecting a property shows its description under the list.
    dialog.Grid().Tree()->setCurrentItem(dialog.Find({"JDE.INI", "JDENET", "serviceNameListen"}));
    QCOMPARE(dialog.Grid().DescriptionText(), QStringLiteral("JDENET listener port"));
    dialog.Grid().Tree()->setCurrentItem(
        dialog.Find({"LOCALWEB", "Logging", "E1LOG", "COMPONENT"}));
    QVERIFY(dialog.Grid().DescriptionText().startsWith("Any of: ALL| LIB| NET| KERNEL|"));
    QVERIFY(dialog.Grid().DescriptionText().endsWith("| TEXTSEARCH| WEBGUI"));
}

void ConfigSettingsTest::withoutWebApplicationLoggingIsEmpty() {
    CSettingsFixture f;
    QFile::remove(f.prefix.Path("system.reg"));
    // serviceNameConnect missing: it shows as 0.
    f.prefix.WriteJdeIni("[JDENET]\r\nserviceNameListen=6015\r\n");
    CJdeSettingsDialog& dialog = f.Open();
    const QString printed = Printed(dialog);
    QVERIFY2(printed.contains("    serviceNameConnect = 0\n    serviceNameListen = 6015\n"),
             qPrintable(printed));
    QVERIFY2(printed.contains("    Output = \n"), qPrintable(printed));
    QVERIFY2(printed.endsWith("LOCALWEB\n  Logging\n"), qPrintable(printed));
}

void ConfigSettingsTest::okAfterChangingDebugFileWritesOneKey() {
    CSettingsFixture f;
    const QByteArray original = ConfigFixture(QStringLiteral("jde.ini")).replace("\n", "\r\n");
    f.prefix.WriteJdeIni(original);
    const ino_t logInode = f.prefix.Inode(QString::fromLatin1(CConfigPrefix::kLogProperties));
    CJdeSettingsDialog& dialog = f.Open();
    dialog.show();

    CJDEPropSetting* debugFile = dialog.Find({"JDE.INI", "DEBUG", "DebugFile"});
    EditInPlace(dialog, *debugFile, QStringLiteral("C:\\temp\\jdedebug.log"));
    QCOMPARE(debugFile->Value(), QStringLiteral("C:\\temp\\jdedebug.log"));
    // Enter ends the edit, not the dialog.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QVERIFY(debugFile->IsModified());
    QVERIFY(debugFile->data(1, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!dialog.Find({"JDE.INI", "DEBUG", "JobFile"})->data(1, Qt::FontRole).isValid());

    Button(dialog, "ok")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QByteArray expected = original;
    expected.replace("DebugFile=c:\\jdedebug.log\r\n", "DebugFile=C:\\temp\\jdedebug.log\r\n");
    QCOMPARE(f.prefix.Read("drive_c/windows/jde.ini"), expected);
    QCOMPARE(f.prefix.Inode(QString::fromLatin1(CConfigPrefix::kLogProperties)), logInode);
    QVERIFY(f.notifier.m_texts.isEmpty());
}

void ConfigSettingsTest::nothingChangedWritesNothing() {
    CSettingsFixture f;
    f.prefix.WriteJdeIni("[DEBUG]\r\nOutput=FILE\r\n");  // no JDENET: its ports show 0
    const ino_t iniInode = f.prefix.Inode("drive_c/windows/jde.ini");
    const ino_t logInode = f.prefix.Inode(QString::fromLatin1(CConfigPrefix::kLogProperties));
    CJdeSettingsDialog& dialog = f.Open();

    // A value set back to what it was is no change.
    CJDEPropSetting* output = dialog.Find({"JDE.INI", "DEBUG", "Output"});
    output->SetValue(QStringLiteral("NONE"));
    output->SetValue(QStringLiteral("FILE"));
    Button(dialog, "apply")->click();
    Button(dialog, "ok")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(f.prefix.Inode("drive_c/windows/jde.ini"), iniInode);
    QCOMPARE(f.prefix.Inode(QString::fromLatin1(CConfigPrefix::kLogProperties)), logInode);
    QCOMPARE(f.prefix.Read("drive_c/windows/jde.ini"), QByteArray("[DEBUG]\r\nOutput=FILE\r\n"));
}

void ConfigSettingsTest::cancelWritesNothing() {
    CSettingsFixture f;
    const ino_t iniInode = f.prefix.Inode("drive_c/windows/jde.ini");
    CJdeSettingsDialog& dialog = f.Open();
    dialog.Find({"JDE.INI", "DEBUG", "Output"})->SetValue(QStringLiteral("FILE"));
    dialog.Find({"JDE.INI", "UBE", "UBEDebugLevel"})->SetValue(QStringLiteral("6"));
    Button(dialog, "cancel")->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(f.prefix.Inode("drive_c/windows/jde.ini"), iniInode);
    QCOMPARE(f.prefix.Read("drive_c/windows/jde.ini"), ConfigFixture(QStringLiteral("jde.ini")));
}

void ConfigSettingsTest::applyWritesAgainAndLoggingGoesToItsSection() {
    CSettingsFixture f;
    CJdeSettingsDialog& dialog = f.Open();
    dialog.Find({"LOCALWEB", "Logging", "LOG1", "LEVEL"})->SetValue(QStringLiteral("DEBUG"));
    dialog.Find({"JDE.INI", "JDENET", "serviceNameConnect"})->SetValue(QStringLiteral("6017"));

    Button(dialog, "apply")->click();
    QCOMPARE(dialog.result(), 0);  // Apply leaves the dialog open
    QByteArray log = ConfigFixture(QStringLiteral("jdelog.properties"));
    const qsizetype log1 = log.indexOf("[LOG1]");
    log.replace(log.indexOf("LEVEL=APP", log1), 9, "LEVEL=DEBUG");
    QCOMPARE(f.prefix.Read(QString::fromLatin1(CConfigPrefix::kLogProperties)), log);
    QByteArray ini = ConfigFixture(QStringLiteral("jde.ini"));
    ini.replace("serviceNameConnect=6016", "serviceNameConnect=6017");
    QCOMPARE(f.prefix.Read("drive_c/windows/jde.ini"), ini);

    // Apply keeps the marks: the next Apply writes those values again.
    Button(dialog, "apply")->click();
    QCOMPARE(f.prefix.Read("drive_c/windows/jde.ini"), ini);
    QVERIFY(f.notifier.m_texts.isEmpty());
}

void ConfigSettingsTest::editorsOfferTheirChoices() {
    CSettingsFixture f;
    CJdeSettingsDialog& dialog = f.Open();
    dialog.show();
    QTreeWidget* tree = dialog.Grid().Tree();

    struct Case {
        QStringList path;
        QStringList choices;
        bool freeText;
    };
    const Case cases[] = {
        {{"JDE.INI", "DEBUG", "Output"}, {"FILE", "NONE"}, false},
        {{"JDE.INI", "UBE", "UBEDebugLevel"}, {"0", "1", "2", "3", "4", "5", "6"}, false},
        {{"JDE.INI", "UBE", "UBESaveLogFile"}, {"0", "1"}, false},
        {{"LOCALWEB", "Logging", "E1LOG", "LEVEL"}, {"SEVERE", "WARN", "APP", "DEBUG"}, true},
        {{"LOCALWEB", "Logging", "E1LOG", "FORMAT"}, {"APPS", "TOOLS", "TOOLS_THREAD"}, true},
    };
    for (const Case& c : cases) {
        CJDEPropSetting* property = dialog.Find(c.path);
        QVERIFY(property != nullptr);
        tree->setCurrentItem(property, 1);
        auto* combo = tree->viewport()->findChild<QComboBox*>();
        QVERIFY2(combo != nullptr, qPrintable(c.path.join('/')));
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        QCOMPARE(items, c.choices);
        QCOMPARE(combo->isEditable(), c.freeText);
        QCOMPARE(combo->currentText(), property->Value());
        if (c.freeText) {
            combo->setCurrentText(QStringLiteral("TRACE"));
            QTest::keyClick(combo, Qt::Key_Return);
            QTRY_COMPARE(property->Value(), QStringLiteral("TRACE"));
        } else {
            combo->setCurrentIndex(int(c.choices.size()) - 1);
            QTest::keyClick(combo, Qt::Key_Return);
            QTRY_COMPARE(property->Value(), c.choices.last());
        }
        QTRY_VERIFY(tree->viewport()->findChild<QComboBox*>() == nullptr);
    }
    // Groups and names do not edit.
    tree->setCurrentItem(dialog.Find({"JDE.INI", "DEBUG"}), 1);
    QVERIFY(tree->viewport()->findChild<QWidget*>() == nullptr);
    tree->setCurrentItem(dialog.Find({"JDE.INI", "DEBUG", "Level"}), 0);
    QVERIFY(tree->viewport()->findChild<QLineEdit*>() == nullptr);
}

void ConfigSettingsTest::aFileThatCannotBeWrittenIsReported() {
    CConfigPrefix prefix;
    config::JdeLocations locations = prefix.Locations();
    locations.m_jdeIni = QFile::encodeName(prefix.Path("no such folder/jde.ini")).toStdString();
    const config::JdeConfig config(locations);
    test::CRecordingNotifier notifier;
    CJdeSettingsDialog dialog(config, notifier);
    dialog.Find({"JDE.INI", "DEBUG", "DebugFile"})->SetValue(QStringLiteral("x.log"));
    Button(dialog, "ok")->click();
    // The edit stays in the open dialog, so the user can try again or cancel.
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(notifier.m_texts.size(), 1);
    QVERIFY2(notifier.m_texts[0].startsWith(prefix.Path("no such folder/jde.ini") + ": "),
             qPrintable(notifier.m_texts[0]));
    QCOMPARE(notifier.m_details[0], QStringLiteral("[DEBUG] DebugFile was not saved."));
}

// jde.ini as a link to a shared file, read-only, and a FIFO: Apply writes
// through the link; the other two are refused with the path and the reason
// at once, and the edit stays in the dialog for another try.
void ConfigSettingsTest::jdeIniOfEveryKind() {
    struct Case {
        const char* name;
        const char* refusal;  // null: written
    };
    const Case cases[] = {
        {"link", nullptr},
        {"read-only", ": the file is read-only"},
        {"fifo", ": not a regular file"},
    };
    for (const Case& c : cases) {
        CSettingsFixture f;
        const QString ini = f.prefix.Path("drive_c/windows/jde.ini");
        const QString shared = f.prefix.Write("shared/jde.ini", "[DEBUG]\r\nDebugFile=old.log\r\n");
        QFile::remove(ini);
        const QByteArray iniName = QFile::encodeName(ini);
        if (QByteArray(c.name) == "link") QVERIFY(QFile::link(shared, ini));
        if (QByteArray(c.name) == "read-only") {
            QVERIFY(QFile::copy(shared, ini));
            QVERIFY(::chmod(iniName.constData(), 0444) == 0);
        }
        if (QByteArray(c.name) == "fifo") QVERIFY(::mkfifo(iniName.constData(), 0600) == 0);

        CJdeSettingsDialog& dialog = f.Open();  // reading a FIFO does not wait for a writer
        CJDEPropSetting* debugFile = dialog.Find({"JDE.INI", "DEBUG", "DebugFile"});
        debugFile->SetValue(QStringLiteral("new.log"));
        Button(dialog, "apply")->click();
        if (c.refusal == nullptr) {
            QVERIFY2(f.notifier.m_texts.isEmpty(), c.name);
            QVERIFY2(QFileInfo(ini).isSymLink(), c.name);
            QCOMPARE(f.prefix.Read("shared/jde.ini"),
                     QByteArray("[DEBUG]\r\nDebugFile=new.log\r\n"));
            continue;
        }
        QCOMPARE(f.notifier.m_texts.size(), 1);
        QCOMPARE(f.notifier.m_texts[0], ini + QString::fromLatin1(c.refusal));
        QCOMPARE(f.notifier.m_details[0], QStringLiteral("[DEBUG] DebugFile was not saved."));
        QCOMPARE(debugFile->Value(), QStringLiteral("new.log"));
        QVERIFY(debugFile->IsModified());
        Button(dialog, "ok")->click();
        QCOMPARE(dialog.result(), 0);  // OK keeps the dialog open too
        if (QByteArray(c.name) == "read-only") {
            QCOMPARE(f.prefix.Read("drive_c/windows/jde.ini"),
                     QByteArray("[DEBUG]\r\nDebugFile=old.log\r\n"));
            struct stat st {};
            QCOMPARE(::stat(iniName.constData(), &st), 0);
            QCOMPARE(st.st_mode & 0777, 0444u);
        }
    }
}

// The dialog says at once, in a line of its own, why the grid shows defaults:
// no modal box, and nothing said when the file was read.
void ConfigSettingsTest::aJdeIniThatCannotBeReadIsToldOnOpening() {
    struct Case {
        const char* name;
        const char* told;  // after the path; null: nothing told
    };
    std::vector<Case> cases = {
        {"readable", nullptr},
        {"missing", " does not exist: the values shown are defaults, and Apply creates the file."},
        {"fifo", ": not a regular file): the values shown are defaults."},
        {"folder", ": not a regular file): the values shown are defaults."},
    };
    // Root reads a file of mode 0000 all the same.
    if (::geteuid() != 0)
        cases.push_back({"unreadable", ": Permission denied): the values shown are defaults."});
    for (const Case& c : cases) {
        CSettingsFixture f;
        const QString ini = f.prefix.Path("drive_c/windows/jde.ini");
        const QByteArray iniName = QFile::encodeName(ini);
        const QByteArray name(c.name);
        if (name != "readable") QFile::remove(ini);
        if (name == "fifo") QVERIFY(::mkfifo(iniName.constData(), 0600) == 0);
        if (name == "folder") QVERIFY(QDir().mkdir(ini));
        if (name == "unreadable") {
            f.prefix.WriteJdeIni();
            QVERIFY(::chmod(iniName.constData(), 0) == 0);
        }
        CJdeSettingsDialog& dialog = f.Open();
        const QLabel& line = *dialog.ReadProblem();
        if (c.told == nullptr) {
            QVERIFY2(line.isHidden(), c.name);
            QVERIFY2(line.text().isEmpty(), c.name);
        } else {
            QVERIFY2(!line.isHidden(), c.name);
            const QString told = name == "missing" ? ini + QString::fromLatin1(c.told)
                                                   : "jde.ini could not be read (" + ini +
                                                         QString::fromLatin1(c.told);
            QCOMPARE(line.text(), told);
        }
        QVERIFY2(f.notifier.m_texts.isEmpty(), c.name);
    }
}

QTEST_MAIN(ConfigSettingsTest)
#include "ConfigSettingsTest.moc"
