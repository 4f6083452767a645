/*
 * Feeds INI-style text to ProfileFile and checks what reads return and what bytes a write leaves
 * behind. Most tests build a ProfileFile from a literal or a fixture, then either query it with
 * ReadString, ReadInt and SectionNames, or edit it with SetString and compare the whole of Text()
 * with the expected bytes. The tests of WriteString and Read go through real files in a temporary
 * folder instead. Tables of cases hold the finer rules, one row to a rule, so a changed rule shows
 * up as one named row.
 */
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

// One lookup and the text it must give. Both tests that use it pass "(default)" as the default, so
// a row expecting "(default)" demands that no value is found, while a row expecting "" demands a
// key that is there with an empty value.
struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

// The real client jde.ini: mixed-case names, keys with blanks, empty values,
// a quoted value and a commented-out line that looks like a value.
TEST(ProfileFileTest, ReadsTheRealJdeIniAsTheProfileServicesDo) {
    const ProfileFile ini(ConfigFixture("jde.ini"));
    // The rows change the case of section and key and put blanks around them, so "  SECURITY "
    // with " SecurityServer " must still find its value. The last row asks for a commented-out
    // line by its full text, with the leading ';', and must miss.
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
    // The size counts the closing NUL, as in a C buffer: 5 leaves room for four characters, so
    // "BSFN,EVENTS..." comes back as "BSFN". Sizes 1 and 0 both leave no room and give an empty
    // string, not the default.
    EXPECT_EQ(ini.ReadString("DEBUG", "Level", "", 5), "BSFN");
    EXPECT_EQ(ini.ReadString("DEBUG", "Level", "", 1), "");
    EXPECT_EQ(ini.ReadString("DEBUG", "Level", "", 0), "");
    // A default goes through the same treatment as a stored value: its trailing blanks are
    // dropped, and with a size of 4 "abcdef" is cut to three characters.
    EXPECT_EQ(ini.ReadString("DEBUG", "Missing", "abc  ", 256), "abc");
    EXPECT_EQ(ini.ReadString("DEBUG", "Missing", "abcdef", 4), "abc");
}

TEST(ProfileFileTest, OnlyTheFirstSectionOfANameCounts) {
    // [A] and [a] are one name, and so are k and K. The lookup takes the first match at both
    // steps, which gives 1 and not 2 or 3. The key "only" stands in the later [a] alone and is not
    // found, because sections of one name are not merged.
    const ProfileFile file("[A]\nk=1\nK = 2\n[b]\nk=9\n[a]\nk=3\nonly=4\n");
    EXPECT_EQ(file.ReadString("a", "k", "", 256), "1");
    EXPECT_EQ(file.ReadString("A", "ONLY", "(none)", 256), "(none)");
    EXPECT_EQ(file.ReadString("B", "k", "", 256), "9");
}

// What a value holds, as the client reads it: one pair of enclosing quotes
// goes, a lone quote character stays, a NUL ends it, and a line without '='
// gives the default.
TEST(ProfileFileTest, ValuesAsTheClientReadsThem) {
    // An array and not a pointer, so that sizeof gives the full length past the NUL inside
    // "nul=ab\0cd". The string is then built with that length less one, which drops only the
    // literal's own terminator.
    constexpr char kText[] =
        "[V]\r\nd=\"\r\ns='\r\npair=\"\"\r\nq=\"a b\"\r\nhalf=\"a\r\nmixed='x\"\r\n"
        "nul=ab\0cd\r\neof=\x1a v \x1a\r\nflag\r\nempty=\r\n";
    const ProfileFile file(std::string(kText, sizeof kText - 1));
    // "half" and "mixed" keep their quotes because the first and last characters are not the same
    // quote. In "eof" the \x1a characters are stripped together with the blanks, leaving "v".
    const ReadCase cases[] = {
        {"V", "d", "\""},           {"V", "s", "'"},
        {"V", "pair", ""},          {"V", "q", "a b"},
        {"V", "half", "\"a"},       {"V", "mixed", "'x\""},
        {"V", "nul", "ab"},         {"V", "eof", "v"},
        {"V", "flag", "(default)"}, {"V", "empty", ""},
        {"V", "none", "(default)"},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(file.ReadString(c.section, c.key, "(default)", 1024), c.expected) << c.key;
    // A write of a lone quote reads back as that quote.
    ProfileFile written("[V]\r\n");
    written.SetString("V", "k", "\"");
    EXPECT_EQ(written.Text(), "[V]\r\nk=\"\r\n");
    EXPECT_EQ(written.ReadString("V", "k", "", 1024), "\"");
}

TEST(ProfileFileTest, ReadIntFollowsTheClient) {
    // The value of "long" has 28 zeros before its 12, so the cut after 29 characters falls between
    // the 1 and the 2.
    const ProfileFile file(
        "[N]\nport=6016\nempty=\nword=abc\nneg=-5\nplus=+7\nmixed=12abc\nspaced=  42  \n"
        "big=99999999999\nsmall=-99999999999\nhex=0x1f\nupper=0X1F\noct=0o17\nbin=0b101\n"
        "long=000000000000000000000000000012\nflag\n");
    // A result of 77 means that the default was used: the key is missing, has no '=', or has an
    // empty value. A value that is there but does not start with a number gives 0, as for "word".
    // The prefixes count only in lower case: 0x1f is 1 * 16 + 15 = 31, while 0X1F stops at the X
    // and gives 0. For "big", 99999999999 less 23 * 4294967296 leaves 1215752191.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"port", 6016},
        {"empty", 77},
        {"word", 0},
        {"neg", -5},
        {"plus", 7},
        {"mixed", 12},
        {"spaced", 42},
        {"hex", 31},
        {"upper", 0},
        {"oct", 15},
        {"bin", 5},
        {"flag", 77},
        {"missing", 77},
        // 99999999999 modulo 2^32, and its negation.
        {"big", 1215752191},
        {"small", -1215752191},
        // Only the first 29 characters count: the 2 is cut off.
        {"long", 1},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(file.ReadInt("n", key, 77), expected) << key;
}

TEST(ProfileFileTest, ListsSectionNamesInFileOrderWithinTheBuffer) {
    EXPECT_EQ(ProfileFile(ConfigFixture("jdelog.properties")).SectionNames(1024),
              (std::vector<std::string>{"E1LOG", "LOG1"}));
    // A name found twice is listed twice, an empty name not at all.
    const ProfileFile file("[ABCDE]\n[ abcde ]\n[FGHIJ]\nk=v\n[]\n");
    // Blanks inside the brackets are trimmed, but the spelling is kept, so "[ abcde ]" is listed
    // as "abcde" next to "ABCDE".
    EXPECT_EQ(file.SectionNames(1024), (std::vector<std::string>{"ABCDE", "abcde", "FGHIJ"}));
    // A buffer of 10 holds "ABCDE\0ab\0\0".
    EXPECT_EQ(file.SectionNames(10), (std::vector<std::string>{"ABCDE", "ab"}));
    // "ABCDE" and its NUL take 6 of the 8 places, and the two left are needed to close the list,
    // so not one character of the second name fits.
    EXPECT_EQ(file.SectionNames(8), (std::vector<std::string>{"ABCDE"}));
    // Two places hold only the closing NULs, which leaves no name at all.
    EXPECT_TRUE(file.SectionNames(2).empty());
    EXPECT_TRUE(ProfileFile("; no sections\nk=v\n").SectionNames(1024).empty());
}

// Each write changes one line or adds one; every other byte of the real file,
// in its CR LF form, stays as it was.
TEST(ProfileFileTest, WritesKeepEveryOtherByteOfTheRealFile) {
    const std::string original = WithCrLf(ConfigFixture("jde.ini"));
    // Builds an expected text from a copy of the original, so the original can be used again. If
    // `from` is not in the fixture, the check reports it and std::string::replace then throws for
    // the position npos, so the comparison cannot quietly go ahead with unchanged text.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = original;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };

    // Each of the three edits starts from the original again; otherwise the expected text of one
    // would have to include the edits before it.
    ProfileFile inPlace(original);
    // The key is spelled differently from the file on purpose: the line must keep the file's own
    // "DebugFile" and change only behind the '='.
    inPlace.SetString("debug", "DEBUGFILE", "/tmp/jdedebug.log");
    EXPECT_EQ(inPlace.Text(),
              replaced("DebugFile=c:\\jdedebug.log\r\n", "DebugFile=/tmp/jdedebug.log\r\n"));
    EXPECT_EQ(inPlace.ReadString("DEBUG", "DebugFile", "", 1024), "/tmp/jdedebug.log");

    ProfileFile newKey(original);
    newKey.SetString("JDENET", "debugPort", "1");
    // The new key goes directly behind the last key of its section. The blank line that sets off
    // the next section stays between the two.
    EXPECT_EQ(newKey.Text(), replaced("netTrace=0\r\n\r\n[JDENET_KERNEL_DEF27]",
                                      "netTrace=0\r\ndebugPort=1\r\n\r\n[JDENET_KERNEL_DEF27]"));

    ProfileFile newSection(original);
    newSection.SetString("NEW SECTION", "Key", "Value");
    // A new section goes to the end of the file, set off by one blank line.
    EXPECT_EQ(newSection.Text(), original + "\r\n[NEW SECTION]\r\nKey=Value\r\n");
}

// One SetString call on `before` and the whole text it must leave. `name` is printed when the row
// fails.
struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

TEST(ProfileFileTest, WriteCases) {
    // Blanks before the old value stay and those behind it go with it: "Output =  NONE  " becomes
    // "Output =  FILE". An added line takes the file's first line end, even if the line above it
    // ends differently, and an empty file gets CR LF. A file that ends without a line end gets one
    // before anything is added. An empty section name addresses the keys before the first header.
    const WriteCase cases[] = {
        {"blanks around = stay", "[DEBUG]\r\n  Output =  NONE  \r\n", "DEBUG", "output", "FILE",
         "[DEBUG]\r\n  Output =  FILE\r\n"},
        {"key without =", "[S]\nflag\nnext=1\n", "S", "FLAG", "on", "[S]\nflag=on\nnext=1\n"},
        {"first of two keys", "[S]\nk=1\nk=2\n", "s", "k", "3", "[S]\nk=3\nk=2\n"},
        {"a key only in a later section of the name goes to the first", "[S]\na=1\n[T]\n[s]\nb=2\n",
         "S", "b", "3", "[S]\na=1\nb=3\n[T]\n[s]\nb=2\n"},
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
        {"new key before a ';' comment too", "[S]\r\na=1\r\n; T\r\n[T]\r\n", "S", "b", "2",
         "[S]\r\na=1\r\nb=2\r\n; T\r\n[T]\r\n"},
        {"'[' line without ']' is a key of the section before", "[S]\na=1\n[T\nb=2\n", "S", "b",
         "3", "[S]\na=1\n[T\nb=3\n"},
        {"section name to the last ']'", "[A]B]\nk=1\n", "a]b", "k", "2", "[A]B]\nk=2\n"},
        {"keys before the first header", "top=1\n[S]\n", "", "top", "2", "top=2\n[S]\n"},
        {"CR line ends: in place", "[S]\ra=1\rb=2\r", "S", "a", "3", "[S]\ra=3\rb=2\r"},
        {"CR line ends: new key", "[S]\ra=1\r\r[T]\r", "S", "b", "2", "[S]\ra=1\rb=2\r\r[T]\r"},
        {"CR line ends: new section", "[S]\ra=1", "T", "k", "v", "[S]\ra=1\r\r[T]\rk=v\r"},
        {"lone CR in a CR LF file", "[S]\r\nLevel=X\rJobFile=j.log\r\n", "S", "Level", "BSFN",
         "[S]\r\nLevel=BSFN\rJobFile=j.log\r\n"},
        {"lone CR in a CR LF file, the second key", "[S]\r\nLevel=X\rJobFile=j.log\r\n", "S",
         "JobFile", "k.log", "[S]\r\nLevel=X\rJobFile=k.log\r\n"},
        {"the first line end sets the style", "[S]\na=1\r\n", "S", "b", "2", "[S]\na=1\r\nb=2\n"},
        {"empty value", "[S]\nk=old\n", "S", "k", "", "[S]\nk=\n"},
    };
    for (const WriteCase& c : cases) {
        ProfileFile file(c.before);
        file.SetString(c.section, c.key, c.value);
        // Comparing the full text, not the value read back, also catches a byte changed outside
        // the edited line.
        EXPECT_EQ(file.Text(), c.after) << c.name;
    }
}

// UTF-16 text as the bytes of a file: little- or big-endian units.
std::string Units(std::u16string_view text, bool bigEndian) {
    std::string bytes;
    for (char16_t unit : text) {
        // Each unit is split by itself with no regard to surrogate pairs, so a lone surrogate
        // passes through as well. U+00E9 gives the bytes E9 00 in little-endian order and 00 E9 in
        // big-endian order.
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// A marked file is read and written in its own encoding: the mark stays, the
// first section behind it is found, and no 8-bit text gets into a UTF-16 file.
TEST(ProfileFileTest, KeepsTheEncodingOfAMarkedFile) {
    ProfileFile utf8(
        "\xEF\xBB\xBF[DEBUG]\r\nOutput=FILE\r\nLevel=\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD\r\n");
    EXPECT_EQ(utf8.Encoding(), sondar::config::ProfileEncoding::Utf8);
    EXPECT_EQ(utf8.ReadString("DEBUG", "Output", "", 1024), "FILE");
    // Reads return 8-bit text whatever the file's encoding: U+00E9 becomes the single byte E9, and
    // U+4E2D, which has no such byte, becomes '?'.
    EXPECT_EQ(utf8.ReadString("DEBUG", "Level", "", 1024), "\xE9t\xE9 ?");
    utf8.SetString("DEBUG", "Output", "NONE");
    // The value is passed as 8-bit text too, and its byte E9 must reach the file as the two bytes
    // C3 A9. The Level line keeps its original bytes, although a read of it loses a character to
    // '?'.
    utf8.SetString("DEBUG", "JobFile", "j\xE9.log");
    EXPECT_EQ(utf8.Text(),
              "\xEF\xBB\xBF[DEBUG]\r\nOutput=NONE\r\nLevel=\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD\r\n"
              "JobFile=j\xC3\xA9.log\r\n");

    for (const bool bigEndian : {false, true}) {
        const std::string mark = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        // A lone surrogate and a pair, which must come back unit for unit.
        const std::u16string level = u"Level=\u00E9\u4E2D\xD800x\U0001F600\r\n";
        // The "!" is one odd byte behind the last whole unit. It must survive the writes and still
        // be the last byte, behind the lines they add.
        ProfileFile utf16(mark + Units(u"[DEBUG]\r\nOutput=FILE\r\n" + level, bigEndian) + "!");
        EXPECT_EQ(utf16.Encoding(), bigEndian ? sondar::config::ProfileEncoding::Utf16Be
                                              : sondar::config::ProfileEncoding::Utf16Le);
        EXPECT_EQ(utf16.ReadString("debug", "output", "", 1024), "FILE");
        // Each unit without an 8-bit form gives one '?': one for U+4E2D, one for the lone
        // surrogate, and two for the pair behind the x.
        EXPECT_EQ(utf16.ReadString("DEBUG", "Level", "", 1024), "\xE9??x??");
        // The three writes take the three paths in turn: replace a value, add a key to a section,
        // add a section.
        utf16.SetString("DEBUG", "Output", "NONE");
        utf16.SetString("DEBUG", "JobFile", "j\xE9.log");
        utf16.SetString("UBE", "UBEDebugLevel", "3");
        EXPECT_EQ(utf16.Text(),
                  mark +
                      Units(u"[DEBUG]\r\nOutput=NONE\r\n" + level +
                                u"JobFile=j\u00E9.log\r\n\r\n[UBE]\r\nUBEDebugLevel=3\r\n",
                            bigEndian) +
                      "!")
            << (bigEndian ? "big-endian" : "little-endian");
        EXPECT_EQ(utf16.ReadInt("UBE", "UBEDebugLevel", 0), 3);
    }
}

// A value of one quote character is that character, not an empty pair of
// quotes: wherever the line stands in the file, whatever blanks and line end
// surround it, in any encoding, through the string read, the number read and
// a write read back.
TEST(ProfileFileTest, AValueOfOneQuoteIsThatQuote) {
    // `text` is a std::string because the UTF-16 row contains zero bytes, at which a plain C
    // string would end.
    struct OneQuote {
        const char* name;
        std::string text;
        std::size_t bufferChars;
        const char* expected;
    };
    // A buffer of two holds the quote and its NUL. A buffer of one holds just the NUL, and the
    // result is then empty rather than the default, since the key was found.
    const OneQuote cases[] = {
        {"double quote, cr lf", "[V]\r\nk=\"\r\n", 1024, "\""},
        {"single quote, lf", "[V]\nk='\n", 1024, "'"},
        {"double quote, lone cr", "[V]\rk=\"\r", 1024, "\""},
        {"the file's last byte", "[V]\r\nk=\"", 1024, "\""},
        {"blanks around", "[V]\r\nk =  \"  \r\n", 1024, "\""},
        {"tab and end-of-file mark around", "[V]\r\nk=\t'\x1a\r\n", 1024, "'"},
        {"a buffer of two holds it", "[V]\r\nk=\"\r\n", 2, "\""},
        {"a buffer of one holds nothing", "[V]\r\nk=\"\r\n", 1, ""},
        {"utf-16", "\xFF\xFE" + Units(u"[V]\r\nk=\"\r\n", false), 1024, "\""},
    };
    for (const OneQuote& c : cases)
        EXPECT_EQ(ProfileFile(c.text).ReadString("V", "k", "(default)", c.bufferChars), c.expected)
            << c.name;

    // The quote opens nothing: the next line is a key of its own.
    const ProfileFile file("[V]\r\nd=\"\r\nnext=1\r\ns='\r\n[W]\r\nk=2\r\n");
    EXPECT_EQ(file.ReadString("V", "next", "", 1024), "1");
    EXPECT_EQ(file.ReadString("W", "k", "", 1024), "2");
    // A number read of a lone quote finds no digit; an empty pair is no value at all.
    EXPECT_EQ(file.ReadInt("V", "d", 7), 0);
    EXPECT_EQ(file.ReadInt("V", "s", 7), 0);
    EXPECT_EQ(ProfileFile("[V]\r\nk=\"\"\r\n").ReadInt("V", "k", 7), 7);

    for (const char* quote : {"\"", "'"}) {
        ProfileFile written("[V]\r\nk=old\r\n");
        written.SetString("V", "k", quote);
        written.SetString("V", "added", quote);
        // Parsing the written text afresh makes the check depend on the bytes alone, not on
        // anything the edited object still holds.
        const ProfileFile reread(written.Text());
        EXPECT_EQ(reread.ReadString("V", "k", "", 1024), quote);
        EXPECT_EQ(reread.ReadString("V", "added", "", 1024), quote);
    }
}

// The client cuts values of 32,767 characters and more when it writes;
// a write here keeps the value whole.
TEST(ProfileFileTest, LongValuesAreWrittenWhole) {
    const std::string value(40000, 'x');
    ProfileFile file("[S]\r\nk=1\r\n");
    file.SetString("S", "k", value);
    EXPECT_EQ(file.Text(), "[S]\r\nk=" + value + "\r\n");
    // The size has to exceed 40,000, or the read itself would cut the value and hide what was
    // written.
    EXPECT_EQ(file.ReadString("S", "k", "", 50000), value);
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
    // 9 is the length of "LEVEL=APP". Only its first occurrence is replaced in the expected text.
    expected.replace(expected.find("LEVEL=APP"), 9, "LEVEL=DEBUG");
    EXPECT_EQ(ReadBytes(existing), expected);
    struct stat st {};
    ASSERT_EQ(::stat(existing.c_str(), &st), 0);
    // The mask removes the file type bits that st_mode also carries. 0640 differs from the 0644 a
    // new file gets under the usual umask, so a write that lost the mode would show.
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
    // Emptied so that the text checked next can come only from the second call.
    error.clear();
    EXPECT_FALSE(ProfileFile::WriteString(dir.Path("jde.ini"), "S", "k", "v", error));
    EXPECT_NE(error.find(dir.Path("jde.ini")), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("jde.ini")));
}

TEST(ProfileFileTest, AMissingFileReadsAsEmpty) {
    TempFolder dir;
    // Read reports no error here: the result behaves like an empty text, so each lookup falls back
    // to its default.
    const ProfileFile file = ProfileFile::Read(dir.Path("missing.ini"));
    EXPECT_EQ(file.ReadString("DEBUG", "Output", "x", 256), "x");
    EXPECT_EQ(file.ReadInt("JDENET", "serviceNameConnect", 0), 0);
    EXPECT_TRUE(file.SectionNames(1024).empty());
}

}  // namespace
