/*
 * Checks the path from a Wine prefix to a loaded JdeConfig: text values read from the registry
 * file, Windows paths mapped to local ones, jde.ini located, and then the whole configuration
 * read. The early tests call the helper functions directly. The JdeConfigTest cases build a prefix
 * in a temporary folder and construct JdeConfig from it, so the registry's WebInfDir value leads
 * to jdelog.properties. Files must be written before the construction or the explicit read that is
 * to see them, and the last cases cover files that are absent or unreadable.
 */
#include "config/JdeConfig.h"
#include "config/WinePath.h"
#include "config/WineRegistry.h"

#include "ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

using namespace sondar::config;
using sondar::test::ConfigFixture;
using sondar::test::TempFolder;

namespace {

// The registry file itself doubles each backslash in keys and values, and the C++ literal doubles
// them once more. WebInfDir stands under both the parent key and HTMLWebserver, so a lookup that
// stopped at the parent or matched only the start of a key would return C:\wrong.
constexpr const char* kSystemReg =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\JDEdwards] 1700000000\n"
    "#time=1da0c3f1e2b4c5d\n"
    "\"WebInfDir\"=\"C:\\\\wrong\"\n"
    "\n"
    "[Software\\\\JDEdwards\\\\HTMLWebserver] 1700000000\n"
    "#time=1da0c3f1e2b4c5d\n"
    "\"Port\"=dword:00000050\n"
    "\"WebInfDir\"=\"C:\\\\JDEdwards\\\\E920\\\\webclient\"\n"
    "\n";

TEST(ConfigWineTest, ReadsTextValuesOfTheMachineRegistryFile) {
    EXPECT_EQ(RegistryString(kSystemReg, "Software\\JDEdwards\\HTMLWebserver", "WebInfDir"),
              "C:\\JDEdwards\\E920\\webclient");
    EXPECT_EQ(RegistryString(kSystemReg, "SOFTWARE\\jdedwards\\htmlwebserver", "webinfdir"),
              "C:\\JDEdwards\\E920\\webclient");
    // Port exists but is a dword, and only text values are returned, so it gives the same nullopt
    // as a missing name.
    EXPECT_EQ(RegistryString(kSystemReg, "Software\\JDEdwards\\HTMLWebserver", "Port"),
              std::nullopt);
    EXPECT_EQ(RegistryString(kSystemReg, "Software\\JDEdwards\\HTMLWebserver", "Missing"),
              std::nullopt);
    EXPECT_EQ(RegistryString(kSystemReg, "Software\\Other", "WebInfDir"), std::nullopt);
    // This sample has CR LF line ends, an escaped quote inside the value's name and the str(2)
    // type. The variable %WINDIR% comes back unexpanded, and \x00e9 becomes the single byte E9,
    // not a two-byte UTF-8 sequence.
    const char* escapes =
        "[Software\\\\K] 1\r\n\"Name \\\"q\\\"\"=str(2):\"%WINDIR%\\\\a \\\"b\\\" \\x00e9\"\r\n";
    EXPECT_EQ(RegistryString(escapes, "Software\\K", "Name \"q\""), "%WINDIR%\\a \"b\" \xe9");
}

TEST(ConfigWineTest, MapsWindowsPathsIntoThePrefix) {
    TempFolder prefix;
    prefix.Write("drive_c/E920/DV920/spec/glbltbl.ddb", "x");
    prefix.Write("elsewhere/data/file.txt", "y");
    std::filesystem::create_directories(prefix.Path("dosdevices"));
    // The link target is relative to dosdevices, where the link lives, so it leads to the prefix's
    // elsewhere folder. The mapped D: path below keeps dosdevices/d: in it and does not show the
    // link's target.
    std::filesystem::create_directory_symlink("../elsewhere", prefix.Path("dosdevices/d:"));
    const std::string p = prefix.Path();

    EXPECT_EQ(WindowsToLocalPath("C:\\E920", p), p + "/drive_c/E920");
    // Each part takes the spelling found on disk, since the local file system may tell cases
    // apart: e920 becomes E920 and GLBLTBL.DDB becomes glbltbl.ddb.
    EXPECT_EQ(WindowsToLocalPath("c:\\e920\\dv920\\SPEC\\GLBLTBL.DDB", p),
              p + "/drive_c/E920/DV920/spec/glbltbl.ddb");
    // The folder x does not exist, yet x/.. cancels out, so the dots are resolved in the text and
    // not by walking the disk.
    EXPECT_EQ(WindowsToLocalPath("C:/E920/./x/../DV920", p), p + "/drive_c/E920/DV920");
    EXPECT_EQ(WindowsToLocalPath("D:\\DATA\\File.TXT", p), p + "/dosdevices/d:/data/file.txt");
    // A name that does not exist yet keeps its spelling.
    EXPECT_EQ(WindowsToLocalPath("C:\\E920\\New Folder\\jde.ini", p),
              p + "/drive_c/E920/New Folder/jde.ini");
    // An empty string means that no local path exists: a drive without a link, a network share, a
    // relative path, or no prefix to map into. A path that starts with a single slash is already
    // local and passes through unchanged.
    EXPECT_EQ(WindowsToLocalPath("Q:\\x", p), "");
    EXPECT_EQ(WindowsToLocalPath("\\\\server\\share", p), "");
    EXPECT_EQ(WindowsToLocalPath("relative\\path", p), "");
    EXPECT_EQ(WindowsToLocalPath("/opt/jde", p), "/opt/jde");
    EXPECT_EQ(WindowsToLocalPath("C:\\E920", ""), "");
}

TEST(ConfigWineTest, JdeIniIsInThePrefixUnlessNamed) {
    TempFolder prefix;
    prefix.Write("drive_c/Windows/JDE.INI", "");
    EXPECT_EQ(PrefixJdeIni(prefix.Path()), prefix.Path("drive_c/Windows/JDE.INI"));

    ::setenv("WINEPREFIX", prefix.Path().c_str(), 1);
    ::unsetenv("SONDAR_JDE_INI");
    // Three sources are tried in a fixed order. SONDAR_JDE_INI wins over the argument, the
    // argument wins over the prefix, and the prefix is used when both are absent. The variables
    // are process-wide, so the test unsets them at its end to keep them from reaching later tests.
    EXPECT_EQ(DefaultJdeLocations("").m_jdeIni, prefix.Path("drive_c/Windows/JDE.INI"));
    EXPECT_EQ(DefaultJdeLocations("/etc/jde.ini").m_jdeIni, "/etc/jde.ini");
    ::setenv("SONDAR_JDE_INI", "/srv/jde.ini", 1);
    EXPECT_EQ(DefaultJdeLocations("/etc/jde.ini").m_jdeIni, "/srv/jde.ini");
    EXPECT_EQ(DefaultJdeLocations("").m_winePrefix, prefix.Path());
    ::unsetenv("SONDAR_JDE_INI");
    ::unsetenv("WINEPREFIX");
}

// A prefix with the real jde.ini, the registry key and the real two-section
// jdelog.properties, the names spelt in other cases than Windows gives them.
class JdeConfigTest : public ::testing::Test {
protected:
    // PrefixJdeIni runs at each call, against the files that exist at that moment.
    JdeLocations Locations() const { return {m_prefix.Path(), PrefixJdeIni(m_prefix.Path())}; }
    void WriteJdeIni() const {
        m_prefix.Write("drive_c/windows/jde.ini", ConfigFixture("jde.ini"));
    }
    void WriteRegistry() const { m_prefix.Write("system.reg", kSystemReg); }
    // The folders here are spelt jdedwards/e920/WebClient while the registry value says
    // JDEdwards\E920\webclient, so the file is found only if the lookup ignores case.
    void WriteLogProperties() const {
        m_prefix.Write("drive_c/jdedwards/e920/WebClient/WEB-INF/classes/jdelog.properties",
                       ConfigFixture("jdelog.properties"));
    }
    // GoogleTest builds a new fixture object for each test, so every case starts with an empty
    // prefix, which is deleted afterwards.
    TempFolder m_prefix;
};

TEST_F(JdeConfigTest, ReadsJdeIniAndTheLoggingSections) {
    WriteJdeIni();
    WriteRegistry();
    WriteLogProperties();
    const JdeConfig config(Locations());
    EXPECT_EQ(config.m_securityServer, "magnun");
    EXPECT_EQ(config.m_connectPort, 6016);
    EXPECT_EQ(config.m_listenPort, 6016);
    EXPECT_EQ(config.m_ubeDebugLevel, 0);
    EXPECT_EQ(config.m_ubeSaveLogFile, 0);
    EXPECT_EQ(config.m_debugOutput, "NONE");
    // Only the first 12 characters are compared, which is the exact length of "BSFN,EVENTS,".
    EXPECT_EQ(config.m_debugLevel.substr(0, 12), "BSFN,EVENTS,");
    EXPECT_EQ(config.m_debugFile, "c:\\jdedebug.log");
    EXPECT_EQ(config.m_jobFile, "c:\\jde.log");
    EXPECT_EQ(config.m_mailRule, "90|OPT|MAILSERVER=gmsmtp01.oraclecorp.com");
    EXPECT_EQ(config.m_webInfDir, "C:\\JDEdwards\\E920\\webclient");

    const std::string path =
        m_prefix.Path("drive_c/jdedwards/e920/WebClient/WEB-INF/classes/jdelog.properties");
    EXPECT_EQ(config.JasLogPropertiesPath(), path);
    ASSERT_EQ(config.m_logProperties.size(), 2u);
    const CJASLogProperties& e1 = config.m_logProperties[0];
    EXPECT_EQ(e1.m_section, "E1LOG");
    EXPECT_EQ(e1.m_path, path);
    EXPECT_EQ(e1.m_file, "\\\\jderoot.log");
    EXPECT_EQ(e1.m_level, "WARN");
    EXPECT_EQ(e1.m_format, "APPS");
    EXPECT_EQ(e1.m_maxFileSize, "10MB");
    EXPECT_EQ(e1.m_maxBackupIndex, "20");
    EXPECT_EQ(e1.m_component, "ALL");
    EXPECT_EQ(e1.m_append, "TRUE");
    const CJASLogProperties& log1 = config.m_logProperties[1];
    EXPECT_EQ(log1.m_section, "LOG1");
    EXPECT_EQ(log1.m_level, "APP");
    EXPECT_EQ(log1.m_component, "RUNTIME|JAS|JDBJ");
}

TEST_F(JdeConfigTest, MissingFilesReadAsEmpty) {
    {
        // With an empty prefix the construction still succeeds: texts are empty, numbers are 0,
        // and the missing file is reported through m_jdeIniMissing and m_jdeIniError.
        const JdeConfig nothing(Locations());
        EXPECT_EQ(nothing.m_securityServer, "");
        EXPECT_EQ(nothing.m_connectPort, 0);
        EXPECT_EQ(nothing.m_debugOutput, "");
        EXPECT_EQ(nothing.m_webInfDir, "");
        EXPECT_EQ(nothing.JasLogPropertiesPath(), "");
        EXPECT_TRUE(nothing.m_logProperties.empty());
        EXPECT_TRUE(nothing.m_jdeIniMissing);
        EXPECT_EQ(nothing.m_jdeIniError, nothing.JdeIniPath() + ": No such file or directory");
    }
    WriteRegistry();  // the key, but no jdelog.properties behind it
    // Not const, because the same object reads its files again below, using the web directory it
    // found at construction.
    JdeConfig noProperties(Locations());
    EXPECT_FALSE(noProperties.m_webInfDir.empty());
    EXPECT_TRUE(noProperties.m_logProperties.empty());

    // The directory is read once; the files again at each read.
    WriteLogProperties();
    WriteJdeIni();
    noProperties.ReadJasLogProperties();
    noProperties.ReadJdeIni();
    EXPECT_EQ(noProperties.m_logProperties.size(), 2u);
    EXPECT_EQ(noProperties.m_connectPort, 6016);
    // A read that succeeds takes back the word of the one before.
    EXPECT_FALSE(noProperties.m_jdeIniMissing);
    EXPECT_EQ(noProperties.m_jdeIniError, "");
}

// A 32-bit installer in a 64-bit prefix keeps the key under Wow6432Node; a
// section name given twice in jdelog.properties is the first section, once.
TEST_F(JdeConfigTest, FindsTheWow6432NodeKeyAndListsARepeatedSectionOnce) {
    m_prefix.Write("system.reg",
                   "WINE REGISTRY Version 2\n\n#arch=win64\n\n"
                   "[Software\\\\Wow6432Node\\\\JDEdwards\\\\HTMLWebserver] 1700000000\n"
                   "\"WebInfDir\"=\"C:\\\\JDEdwards\\\\E920\\\\webclient\"\n");
    m_prefix.Write("drive_c/jdedwards/e920/webclient/WEB-INF/classes/jdelog.properties",
                   "[E1LOG]\r\nLEVEL=WARN\r\n[LOG1]\r\nLEVEL=APP\r\n[e1log]\r\nLEVEL=DEBUG\r\n");
    const JdeConfig config(Locations());
    EXPECT_EQ(config.m_webInfDir, "C:\\JDEdwards\\E920\\webclient");
    ASSERT_EQ(config.m_logProperties.size(), 2u);
    // [e1log] repeats [E1LOG] in another case, so its LEVEL=DEBUG neither adds a third entry nor
    // replaces WARN.
    EXPECT_EQ(config.m_logProperties[0].m_section, "E1LOG");
    EXPECT_EQ(config.m_logProperties[0].m_level, "WARN");
    EXPECT_EQ(config.m_logProperties[1].m_section, "LOG1");
}

// A FIFO where jde.ini should be is not opened for reading, which would wait
// for a writer for good: it reads as an empty file.
TEST_F(JdeConfigTest, AFifoForJdeIniReadsAsEmptyAtOnce) {
    // mkfifo creates no parent folders, so writing this file first makes drive_c/windows exist.
    m_prefix.Write("drive_c/windows/placeholder", "");
    ASSERT_EQ(::mkfifo(PrefixJdeIni(m_prefix.Path()).c_str(), 0600), 0);
    const JdeConfig config(Locations());
    EXPECT_EQ(config.m_debugOutput, "");
    EXPECT_EQ(config.m_connectPort, 0);
    // The path exists, so the file is not called missing; only the error text tells that it could
    // not be read.
    EXPECT_FALSE(config.m_jdeIniMissing);
    EXPECT_EQ(config.m_jdeIniError, config.JdeIniPath() + ": not a regular file");
}

}  // namespace
