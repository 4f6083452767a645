#include "config/ProfileFile.h"

#include "ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

#include <sys/stat.h>

using sondar::config::ProfileFile;
using sondar::test::ConfigFixture;
using sondar::test::ReadBytes;
using sondar::test::TempFolder;
using sondar::test::WithCrLf;

namespace {

struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

// The real client jde.ini: mixed-case names, keys with blanks, empty values,
// a quoted value and a commented-out line that looks like a value.
TEST(ProfileFileTest, ReadsTheRealJdeIniAsTheProfileServicesDo) {
    const ProfileFile ini(ConfigFixture("jde.ini"));
    const ReadCase cases[] = {
        {"DEBUG", "Level",
         "BSFN,EVENTS, SF_CONTROL, SF_GRID, SF_PARENT_CHILD, SF_GENERAL, SF_MESSAGING, "
         "SF_WORKFLOW, SF_WORKFLOW_ADMIN, SF_MEDIA_OBJ"},
        {"debug", "debugfile", "c:\\jdedebug.log"},
        {"Debug", "OUTPUT", "NONE"},
        {"  SECURITY ", " SecurityServer ", "magnun"},
        {"JDENET", "serviceNameConnect", "6016"},
        {"JDEMAIL", "Rule1", "90|OPT|MAILSERVER=gmsmtp01.oraclecorp.com"},
        {"JDEMAIL", "mailProfile", "Default Exchange Profile"},
        {"DB SYSTEM SETTINGS", "Load Library", ""},
        {"LOCK MANAGER", "Server", ""},
        {"INSTALL", "B9", "C:\\E910"},
        {"INSTALL", "B733", "(default)"},
        {"NO SUCH SECTION", "B9", "(default)"},
        {"DEBUG",
         ";BSFN,EVENTS,SF_CONTROL,SF_GRID,SF_PARENT_CHILD,SF_GENERAL,SF_MESSAGING,"
         "SF_WORKFLOW,SF_WORKFLOW_ADMIN,SF_MEDIA_OBJ",
         "(default)"},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "(default)", 1024), c.expected)
            << "[" << c.section << "] " << c.key;
}

TEST(ProfileFileTest, ReadStringCutsToTheBufferAndTrimsTheDefault) {
    const ProfileFile ini(ConfigFixture("jde.ini"));
    EXPECT_EQ(ini.ReadString("DEBUG", "Level", "", 5), "BSFN");
    EXPECT_EQ(ini.ReadString("DEBUG", "Level", "", 1), "");
    EXPECT_EQ(ini.ReadString("DEBUG", "Level", "", 0), "");
    EXPECT_EQ(ini.ReadString("DEBUG", "Missing", "abc  ", 256), "abc");
    EXPECT_EQ(ini.ReadString("DEBUG", "Missing", "abcdef", 4), "abc");
}

TEST(ProfileFileTest, FirstMatchingKeyWinsAcrossSectionsOfTheSameName) {
    const ProfileFile file("[A]\nk=1\nK = 2\n[b]\nk=9\n[a]\nk=3\nonly=4\n");
    EXPECT_EQ(file.ReadString("a", "k", "", 256), "1");
    EXPECT_EQ(file.ReadString("A", "ONLY", "", 256), "4");
    EXPECT_EQ(file.ReadString("B", "k", "", 256), "9");
}

TEST(ProfileFileTest, ReadIntTakesTheLeadingNumber) {
    const ProfileFile file(
        "[N]\nport=6016\nempty=\nword=abc\nneg=-5\nplus=+7\nmixed=12abc\nspaced=  42  \n"
        "big=99999999999\nsmall=-99999999999\n");
    const std::pair<const char*, std::int32_t> cases[] = {
        {"port", 6016}, {"empty", 0},   {"word", 0},      {"neg", -5},        {"plus", 7},
        {"mixed", 12},  {"spaced", 42}, {"big", INT_MAX}, {"small", INT_MIN}, {"missing", 77},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(file.ReadInt("n", key, 77), expected) << key;
}

TEST(ProfileFileTest, ListsSectionNamesOnceInFileOrderWithinTheBuffer) {
    EXPECT_EQ(ProfileFile(ConfigFixture("jdelog.properties")).SectionNames(1024),
              (std::vector<std::string>{"E1LOG", "LOG1"}));
    const ProfileFile file("[ABCDE]\n[ abcde ]\n[FGHIJ]\nk=v\n[]\n");
    EXPECT_EQ(file.SectionNames(1024), (std::vector<std::string>{"ABCDE", "FGHIJ"}));
    // A buffer of 10 holds "ABCDE\0FG\0\0".
    EXPECT_EQ(file.SectionNames(10), (std::vector<std::string>{"ABCDE", "FG"}));
    EXPECT_EQ(file.SectionNames(8), (std::vector<std::string>{"ABCDE"}));
    EXPECT_TRUE(file.SectionNames(2).empty());
    EXPECT_TRUE(ProfileFile("; no sections\nk=v\n").SectionNames(1024).empty());
}

// Each write changes one line or adds one; every other byte of the real file,
// in its CR LF form, stays as it was.
TEST(ProfileFileTest, WritesKeepEveryOtherByteOfTheRealFile) {
    const std::string original = WithCrLf(ConfigFixture("jde.ini"));
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = original;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };

    ProfileFile inPlace(original);
    inPlace.SetString("debug", "DEBUGFILE", "/tmp/jdedebug.log");
    EXPECT_EQ(inPlace.Text(),
              replaced("DebugFile=c:\\jdedebug.log\r\n", "DebugFile=/tmp/jdedebug.log\r\n"));
    EXPECT_EQ(inPlace.ReadString("DEBUG", "DebugFile", "", 1024), "/tmp/jdedebug.log");

    ProfileFile newKey(original);
    newKey.SetString("JDENET", "debugPort", "1");
    EXPECT_EQ(newKey.Text(), replaced("netTrace=0\r\n\r\n[JDENET_KERNEL_DEF27]",
                                      "netTrace=0\r\ndebugPort=1\r\n\r\n[JDENET_KERNEL_DEF27]"));

    ProfileFile newSection(original);
    newSection.SetString("NEW SECTION", "Key", "Value");
    EXPECT_EQ(newSection.Text(), original + "\r\n[NEW SECTION]\r\nKey=Value\r\n");
}

struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

TEST(ProfileFileTest, WriteCases) {
    const WriteCase cases[] = {
        {"blanks around = stay", "[DEBUG]\r\n  Output =  NONE  \r\n", "DEBUG", "output", "FILE",
         "[DEBUG]\r\n  Output =  FILE\r\n"},
        {"key without =", "[S]\nflag\nnext=1\n", "S", "FLAG", "on", "[S]\nflag=on\nnext=1\n"},
        {"first of two keys", "[S]\nk=1\nk=2\n", "s", "k", "3", "[S]\nk=3\nk=2\n"},
        {"key in a later section of the name", "[S]\na=1\n[T]\n[s]\nb=2\n", "S", "b", "3",
         "[S]\na=1\n[T]\n[s]\nb=3\n"},
        {"new key goes to the first section of the name", "[S]\na=1\n[s]\nb=2\n", "S", "c", "3",
         "[S]\na=1\nc=3\n[s]\nb=2\n"},
        {"new key before the comment of the next section", "[S]\na=1\n\n#about T\n[T]\n", "S", "b",
         "2", "[S]\na=1\nb=2\n\n#about T\n[T]\n"},
        {"new key in an empty section", "[S]\n[T]\nx=1\n", "S", "k", "v", "[S]\nk=v\n[T]\nx=1\n"},
        {"last line without a line end", "[S]\na=1", "S", "b", "2", "[S]\na=1\nb=2\n"},
        {"new section after a blank last line", "[S]\na=1\n\n", "T", "k", "v",
         "[S]\na=1\n\n[T]\nk=v\n"},
        {"new section, no line end", "[S]\na=1", "T", "k", "v", "[S]\na=1\n\n[T]\nk=v\n"},
        {"empty file", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"empty value", "[S]\nk=old\n", "S", "k", "", "[S]\nk=\n"},
    };
    for (const WriteCase& c : cases) {
        ProfileFile file(c.before);
        file.SetString(c.section, c.key, c.value);
        EXPECT_EQ(file.Text(), c.after) << c.name;
    }
}

TEST(ProfileFileTest, WriteStringCreatesAMissingFileAndKeepsTheMode) {
    TempFolder dir;
    std::string error;
    const std::string created = dir.Path("jde.ini");
    ASSERT_TRUE(ProfileFile::WriteString(created, "DEBUG", "Output", "FILE", error)) << error;
    EXPECT_EQ(ReadBytes(created), "[DEBUG]\r\nOutput=FILE\r\n");

    const std::string existing = dir.Write("jdelog.properties", ConfigFixture("jdelog.properties"));
    ::chmod(existing.c_str(), 0640);
    ASSERT_TRUE(ProfileFile::WriteString(existing, "LOG1", "LEVEL", "DEBUG", error)) << error;
    std::string expected = ConfigFixture("jdelog.properties");
    expected.replace(expected.find("LEVEL=APP"), 9, "LEVEL=DEBUG");
    EXPECT_EQ(ReadBytes(existing), expected);
    struct stat st {};
    ASSERT_EQ(::stat(existing.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(ProfileFileTest, WriteStringNamesThePathWhenItFails) {
    TempFolder dir;
    std::string error;
    const std::string inMissingFolder = dir.Path("no/such/jde.ini");
    EXPECT_FALSE(ProfileFile::WriteString(inMissingFolder, "S", "k", "v", error));
    EXPECT_NE(error.find(inMissingFolder), std::string::npos) << error;

    // A folder where the file should be is neither read nor replaced.
    std::filesystem::create_directories(dir.Path("jde.ini"));
    error.clear();
    EXPECT_FALSE(ProfileFile::WriteString(dir.Path("jde.ini"), "S", "k", "v", error));
    EXPECT_NE(error.find(dir.Path("jde.ini")), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("jde.ini")));
}

TEST(ProfileFileTest, AMissingFileReadsAsEmpty) {
    TempFolder dir;
    const ProfileFile file = ProfileFile::Read(dir.Path("missing.ini"));
    EXPECT_EQ(file.ReadString("DEBUG", "Output", "x", 256), "x");
    EXPECT_EQ(file.ReadInt("JDENET", "serviceNameConnect", 0), 0);
    EXPECT_TRUE(file.SectionNames(1024).empty());
}

}  // namespace
