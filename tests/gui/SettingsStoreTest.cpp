/*
 * Tests how the program's settings are kept in an INI file and read back. A test either lets the
 * store write the file or prepares one by hand, then loads the settings and compares them, often
 * as text so that one table can cover fields of different types. Loading has a side effect the
 * tests rely on: with no file yet, it writes the defaults. A damaged value falls back alone, and a
 * Settings section without programs is taken as a list the user emptied. Each test works on its
 * own temporary settings.
 */
#include "TestSupport.h"

#include <QFile>
#include <QSettings>
#include <QTest>

using namespace sondar;
using namespace sondar::gui;

class SettingsStoreTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartWritesTheDefaults();
    void damagedOrPartialFileFallsBackPerKey_data();
    void damagedOrPartialFileFallsBackPerKey();
    void storedValues_data();
    void storedValues();
    void jdeAppsAsStored_data();
    void jdeAppsAsStored();
    void optionsRoundTrip();
    void lookRecentFilesAndLayoutRoundTrip();
};

namespace {

// Writes keys straight into the file, past the store. The QSettings object ends with this function
// and its destructor flushes the values, so a store that loads afterwards finds them.
void WriteRaw(const QString& iniPath, const QList<std::pair<QString, QString>>& values) {
    QSettings raw(iniPath, QSettings::IniFormat);
    for (const auto& [key, value] : values)
        raw.setValue(key, value);
}

// Turns one field into text so that table rows can name it. A bool becomes on or off; an unknown
// name gives ?, which no expected value matches, so a misspelt row fails.
QString Field(const CSondarSettings& s, const QString& name) {
    if (name == "autoRefresh") return s.m_autoRefresh ? "on" : "off";
    if (name == "rate") return QString::number(s.m_rate);
    if (name == "threshold") return QString::number(double(s.m_analysis.m_threshold));
    if (name == "cacheAnalysis") return s.m_analysis.m_cacheAnalysis ? "on" : "off";
    if (name == "fontName") return QString::fromStdString(s.m_fontName);
    if (name == "fontHeight") return QString::number(s.m_fontHeight);
    if (name == "look") return QString::number(s.m_applicationLook);
    return "?";
}

// Every field as "name=value", the programs as "apps=name:on|off,...".
QStringList Fields(const CSondarSettings& s) {
    QStringList fields;
    for (const char* name :
         {"autoRefresh", "rate", "threshold", "cacheAnalysis", "fontName", "fontHeight", "look"})
        fields.append(QString(name) + "=" + Field(s, name));
    QStringList apps;
    for (const tagTraceApp& app : s.m_jdeApps)
        apps.append(QString::fromStdString(app.m_imageName) + (app.m_enabled ? ":on" : ":off"));
    fields.append("apps=" + apps.join(','));
    return fields;
}

}  // namespace

// What the first start leaves in the file: the six programs, AutoRefresh,
// Rate and the threshold's bit pattern; the workspace values are never written.
static void CheckFirstStartFile(const QString& iniPath) {
    // Read through a plain QSettings so that the stored text is checked, not the store's view of
    // it. A failure here returns only from this function; the caller asks Qt Test whether to go
    // on.
    QSettings raw(iniPath, QSettings::IniFormat);
    raw.beginGroup("JDEApps");
    QStringList names = raw.childKeys();
    names.sort();
    QCOMPARE(names, QStringList({"BusBuild+.exe", "activconsole.exe", "fda.exe",
                                 "objectbrowser.exe", "oexplore.exe", "utbrowse.exe"}));
    for (const QString& name : names)
        QCOMPARE(raw.value(name).toString(), QString("1"));
    raw.endGroup();
    QCOMPARE(raw.value("Settings/AutoRefresh").toString(), QString("1"));
    QCOMPARE(raw.value("Settings/Rate").toString(), QString("10"));
    // The float is stored as the integer with the same bits: 1.0 is 0x3F800000, which the file
    // holds as the decimal 1065353216.
    QCOMPARE(raw.value("Settings/Threshold").toString(), QString::number(0x3F800000));
    QVERIFY(!raw.contains("Workspace/FontName"));
    QVERIFY(!raw.contains("Workspace/ApplicationLook"));
}

// A first start's settings, as the program uses them (the behaviour they give
// is checked where it shows: the process list, the panes, the look, the views).
void SettingsStoreTest::firstStartWritesTheDefaults() {
    test::CTempSettings temp;
    QVERIFY(!QFile::exists(temp.IniPath()));
    // Loading is also what writes the file: no save is called before the check that follows.
    const QStringList first = Fields(temp.Store()->LoadSettings());
    CheckFirstStartFile(temp.IniPath());
    if (QTest::currentTestFailed()) return;

    // The next start reads what the first one wrote, and an Options OK that
    // changed nothing leaves both the values and the file as they were.
    QCOMPARE(Fields(temp.Store()->LoadSettings()), first);
    temp.Store()->SaveOptions(temp.Store()->LoadSettings());
    QCOMPARE(Fields(temp.Store()->LoadSettings()), first);
    CheckFirstStartFile(temp.IniPath());
}

void SettingsStoreTest::damagedOrPartialFileFallsBackPerKey_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("changed");  // the fields that differ from a first start's

    // The length is passed because the data contains zero bytes, where a plain C string would end.
    QTest::newRow("not a settings file at all")
        << QByteArray("\xff\xfe\x00garbage\n[[[\n=\n\x1b\x00\n", 19) << QStringList{};
    // A Rate in a foreign section is not the program's own, so the rate stays at 10 and the
    // default programs are used.
    QTest::newRow("another program's section") << QByteArray("[Other]\nRate=5\n") << QStringList{};
    // A font alone does not make the Settings section exist, so the programs are still the
    // defaults, unlike in the next row.
    QTest::newRow("only a font") << QByteArray("[Workspace]\nFontName=DejaVu Sans Mono\n")
                                 << QStringList{"fontName=DejaVu Sans Mono"};
    // The Settings section without JDEApps: the user emptied the list.
    QTest::newRow("only the rate")
        << QByteArray("[Settings]\nRate=30\n") << QStringList{"rate=30", "apps="};
    QTest::newRow("only the programs")
        << QByteArray("[JDEApps]\njde-sim=1\n") << QStringList{"apps=jde-sim:on"};
}

void SettingsStoreTest::damagedOrPartialFileFallsBackPerKey() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, changed);
    test::CTempSettings fresh;
    QStringList expected = Fields(fresh.Store()->LoadSettings());
    // Each changed field replaces the line of the same name: rate=30 takes the place of rate=10,
    // and apps= the place of the whole program list. The other lines keep the first start's
    // values.
    for (const QString& field : changed) {
        const QString name = field.section('=', 0, 0);
        for (QString& line : expected)
            if (line.section('=', 0, 0) == name) line = field;
    }

    // A second temporary file, since loading from the first one has already written its defaults.
    test::CTempSettings temp;
    QFile ini(temp.IniPath());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(file);
    ini.close();
    QCOMPARE(Fields(temp.Store()->LoadSettings()), expected);
}

void SettingsStoreTest::storedValues_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    // The stored text is the decimal form of the float's bits: 0x40000000 is 1073741824 and reads
    // as 2.
    QTest::newRow("threshold bits of 2.0")
        << "Settings/Threshold" << QString::number(0x40000000) << "threshold"
        << "2";
    QTest::newRow("threshold bits of 0.25")
        << "Settings/Threshold" << QString::number(0x3E800000) << "threshold"
        << "0.25";
    // -1.0 has the bits 0xBF800000. As unsigned that is 3212836864, as signed 3212836864 -
    // 4294967296 = -1082130432, so this row and the next must give the same threshold.
    QTest::newRow("threshold, unsigned spelling of -1.0") << "Settings/Threshold"
                                                          << "3212836864"
                                                          << "threshold"
                                                          << "-1";
    QTest::newRow("threshold, signed spelling of -1.0") << "Settings/Threshold"
                                                        << "-1082130432"
                                                        << "threshold"
                                                        << "-1";
    QTest::newRow("threshold not a number") << "Settings/Threshold"
                                            << "fast"
                                            << "threshold"
                                            << "1";
    // 4294967296 is 2^32, one more than the largest unsigned 32-bit number. Cut to 32 bits it
    // would be 0, but the value is rejected and the default 1 is used.
    QTest::newRow("threshold wider than 32 bits") << "Settings/Threshold"
                                                  << "4294967296"
                                                  << "threshold"
                                                  << "1";
    QTest::newRow("auto refresh 1") << "Settings/AutoRefresh"
                                    << "1"
                                    << "autoRefresh"
                                    << "on";
    // 2 is a readable number, so it is not treated as damaged and does not fall back to the
    // default, which is on. It is simply not 1 and therefore means off.
    QTest::newRow("auto refresh 2 is off") << "Settings/AutoRefresh"
                                           << "2"
                                           << "autoRefresh"
                                           << "off";
    QTest::newRow("auto refresh 0") << "Settings/AutoRefresh"
                                    << "0"
                                    << "autoRefresh"
                                    << "off";
    QTest::newRow("auto refresh damaged") << "Settings/AutoRefresh"
                                          << "yes"
                                          << "autoRefresh"
                                          << "on";
    QTest::newRow("rate") << "Settings/Rate"
                          << "30"
                          << "rate"
                          << "30";
    // The second character is the letter O, so the text is not a number. Its leading 3 must not be
    // taken; the default 10 is.
    QTest::newRow("rate damaged") << "Settings/Rate"
                                  << "3O"
                                  << "rate"
                                  << "10";
    QTest::newRow("empty font name") << "Workspace/FontName"
                                     << ""
                                     << "fontName"
                                     << "Courier New";
    QTest::newRow("font name") << "Workspace/FontName"
                               << "DejaVu Sans Mono"
                               << "fontName"
                               << "DejaVu Sans Mono";
    QTest::newRow("font height") << "Workspace/FontHeight"
                                 << "18"
                                 << "fontHeight"
                                 << "18";
    QTest::newRow("font height damaged") << "Workspace/FontHeight"
                                         << "big"
                                         << "fontHeight"
                                         << "14";
    QTest::newRow("cache analysis off") << "Workspace/CacheAnalysis"
                                        << "0"
                                        << "cacheAnalysis"
                                        << "off";
    // Unlike AutoRefresh, where 2 is off, this flag is on for a number other than 0.
    QTest::newRow("cache analysis any non-zero") << "Workspace/CacheAnalysis"
                                                 << "7"
                                                 << "cacheAnalysis"
                                                 << "on";
    QTest::newRow("cache analysis damaged") << "Workspace/CacheAnalysis"
                                            << "no"
                                            << "cacheAnalysis"
                                            << "on";
    QTest::newRow("look") << "Workspace/ApplicationLook"
                          << "218"
                          << "look"
                          << "218";
    QTest::newRow("look damaged") << "Workspace/ApplicationLook"
                                  << "aqua"
                                  << "look"
                                  << "210";
}

void SettingsStoreTest::storedValues() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    test::CTempSettings temp;
    WriteRaw(temp.IniPath(), {{key, stored}});
    QCOMPARE(Field(temp.Store()->LoadSettings(), field), expected);
    // A present value, damaged or not, is left as the user's file has it.
    QSettings raw(temp.IniPath(), QSettings::IniFormat);
    // For the threshold stored as fast, the load gives 1 but the file must still say fast: falling
    // back does not write the default over the key.
    QCOMPARE(raw.value(key).toString(), stored);
}

void SettingsStoreTest::jdeAppsAsStored_data() {
    QTest::addColumn<QStringList>("stored");    // name=value
    QTest::addColumn<QStringList>("expected");  // name:on|off, in the store's order

    QTest::newRow("only 1 enables") << QStringList{"a.exe=1", "b.exe=0", "c.exe=2"}
                                    << QStringList{"a.exe:on", "b.exe:off", "c.exe:off"};
    // b.exe holds text that is not a number, so reading stops there and c.exe is not listed
    // although its own value is good. What came before the stop is kept.
    QTest::newRow("the list ends at a value that is not 32-bit data")
        << QStringList{"a.exe=1", "b.exe=on", "c.exe=1"} << QStringList{"a.exe:on"};
    QTest::newRow("a key emptied by the user stays empty") << QStringList{} << QStringList{};
}

void SettingsStoreTest::jdeAppsAsStored() {
    QFETCH(QStringList, stored);
    QFETCH(QStringList, expected);
    test::CTempSettings temp;
    // The Rate key is there in every row so that the file is not taken for a first start. In the
    // row without programs this is what keeps the list empty instead of filling it with the
    // defaults.
    QList<std::pair<QString, QString>> values{{"Settings/Rate", "10"}};
    for (const QString& pair : stored)
        values.append({"JDEApps/" + pair.section('=', 0, 0), pair.section('=', 1)});
    WriteRaw(temp.IniPath(), values);

    QStringList apps;
    for (const tagTraceApp& app : temp.Store()->LoadSettings().m_jdeApps)
        apps.append(QString::fromStdString(app.m_imageName) + (app.m_enabled ? ":on" : ":off"));
    QCOMPARE(apps, expected);
}

void SettingsStoreTest::optionsRoundTrip() {
    test::CTempSettings temp;
    CSondarSettings changed = temp.Store()->LoadSettings();
    changed.m_autoRefresh = false;
    changed.m_rate = 42;
    changed.m_analysis.m_threshold = 0.125f;
    changed.m_jdeApps = {{"activconsole.exe", false}, {"jde-sim", true}};
    temp.Store()->SaveOptions(changed);

    const CSondarSettings read = temp.Store()->LoadSettings();
    QCOMPARE(read.m_autoRefresh, false);
    QCOMPARE(read.m_rate, 42);
    QCOMPARE(read.m_analysis.m_threshold, 0.125f);
    QCOMPARE(read.m_jdeApps.size(), std::size_t(2));
    QCOMPARE(read.m_jdeApps[0].m_imageName, std::string("activconsole.exe"));
    QVERIFY(!read.m_jdeApps[0].m_enabled);
    QCOMPARE(read.m_jdeApps[1].m_imageName, std::string("jde-sim"));
    QVERIFY(read.m_jdeApps[1].m_enabled);

    // Emptying the list through Options keeps it empty on the next start.
    changed.m_jdeApps.clear();
    temp.Store()->SaveOptions(changed);
    // The file still has its Settings section, so an empty list is read as the user's choice and
    // the defaults do not return.
    QVERIFY(temp.Store()->LoadSettings().m_jdeApps.empty());
}

void SettingsStoreTest::lookRecentFilesAndLayoutRoundTrip() {
    test::CTempSettings temp;
    QVERIFY(!temp.Store()->ReadLayout());
    QVERIFY(temp.Store()->RecentFiles().isEmpty());

    temp.Store()->SetApplicationLook(218);
    // Five paths go in and four come back: /logs/e.log, the last, is dropped. The path with spaces
    // and & must survive the INI format unchanged.
    temp.Store()->SetRecentFiles(
        {"/logs/a.log", "/logs/b & c.log", "/logs/c.log", "/logs/d.log", "/logs/e.log"});
    // The state starts with a zero byte and ends with 0xff, so its length of 7 is given; text
    // handling that stops at zero or re-encodes bytes would damage it.
    temp.Store()->WriteLayout({7, "geometry", QByteArray("\0state\xff", 7), "[]"});

    auto store = temp.Store();
    QCOMPARE(store->ApplicationLook(), 218);
    QCOMPARE(store->RecentFiles(),
             QStringList({"/logs/a.log", "/logs/b & c.log", "/logs/c.log", "/logs/d.log"}));
    const auto layout = store->ReadLayout();
    QVERIFY(layout);
    QCOMPARE(layout->m_version, 7);
    QCOMPARE(layout->m_geometry, QByteArray("geometry"));
    QCOMPARE(layout->m_state, QByteArray("\0state\xff", 7));
    QCOMPARE(layout->m_userToolbars, QByteArray("[]"));
}

// No widgets are used, so the test runs with a core application only and needs no display.
QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "SettingsStoreTest.moc"
