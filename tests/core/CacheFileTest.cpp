/*
 * Checks the byte format in which member structures are written and read, and the loading and
 * saving of such files. Structures are parsed from declarations, written to bytes and read back,
 * while one hand-written file of 93 bytes fixes the expected layout and serves as the base for
 * truncated and damaged input. Reads that must fail start from a sentinel structure, so that a
 * partly changed result would be noticed. The disk tests use a temporary directory that is made
 * and removed around each test.
 */
#include "cache/CdsFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sondar {
namespace {

// Widens one char at a time, without any code page, so it is meant for ASCII: where char is
// signed, byte 0x80 would become 0xFF80.
std::u16string Wide(std::string_view text) {
    return {text.begin(), text.end()};
}

CCacheDS Parsed(std::string_view text) {
    CCacheDS ds;
    ds.ParseStructure(Wide(text));
    return ds;
}

// The bytes of a hand-written file: each piece of text as it stands, so the
// expected bytes can be read next to the format they follow.
std::string Bytes(std::initializer_list<std::string_view> pieces) {
    // Pieces with zero bytes must come with an explicit length, since a view made from a bare
    // literal ends at its first zero.
    std::string out;
    for (std::string_view p : pieces)
        out.append(p);
    return out;
}

// Numbers have their low byte first, and a string is FF FE FF, a character count and two bytes per
// character, so "szName" takes 4 + 12 = 16 bytes. The class name is a separate literal because its
// C would otherwise be read as part of the hex escape before it.
const std::string kTwoMembers = Bytes({
    {"\x02\x00", 2},  // count
    {"\xFF\xFF\x01\x00\x07\x00"
     "CMember",
     13},                                                      // new class, schema 1, name
    {"\x00\x00", 2},                                           // pointer, unsigned
    {"\x07\x00\x00\x00\x0B\x00\x00\x00\x02\x00\x00\x00", 12},  // JCHAR, length 11, size 2
    {"\xFF\xFE\xFF\x06s\0z\0N\0a\0m\0e\0", 16},                // "szName"
    {"\xFF\xFE\xFF\x05J\0C\0H\0A\0R\0", 14},                   // "JCHAR"
    {"\x01\x80", 2},                                           // the class stored first
    {"\x00\x01", 2},                                           // unsigned
    {"\x02\x00\x00\x00\x01\x00\x00\x00\x04\x00\x00\x00", 12},  // long, length 1, size 4
    {"\xFF\xFE\xFF\x01n\0", 6},                                // "n"
    {"\xFF\xFE\xFF\x04l\0o\0n\0g\0", 12},                      // "long"
});

// Differs from the structures stored in the test files, so a test can tell an untouched result
// from a replaced one.
CCacheDS Sentinel() {
    return Parsed("MATH_NUMERIC sentinel[2];");
}

TEST(CacheFile, TwoMembersWriteTheClassOnceThenItsTag) {
    const CCacheDS ds = Parsed("JCHAR szName[11]; unsigned long n;");
    EXPECT_EQ(WriteCds(ds), kTwoMembers);
    // Starting from a structure with a member shows that reading replaces the old contents and
    // does not append to them.
    CCacheDS read = Sentinel();
    std::string error;
    ASSERT_TRUE(ReadCds(kTwoMembers, read, error)) << error;
    EXPECT_EQ(read, ds);
}

TEST(CacheFile, EmptyStructureIsACount) {
    EXPECT_EQ(WriteCds(CCacheDS{}), std::string("\x00\x00", 2));
    CCacheDS read = Sentinel();
    std::string error;
    ASSERT_TRUE(ReadCds(std::string("\x00\x00", 2), read, error)) << error;
    EXPECT_TRUE(read.Empty());
}

TEST(CacheFile, StringLengthMarksRoundTrip) {
    struct Case {
        std::size_t length;
        std::string mark;  // the bytes after 0xFF 0xFFFE
    };
    // Up to 254 the count is one byte. From 255 it is FF and 16 bits, and from 0xFFFE it is FF FF
    // FF and 32 bits, because a 16-bit 0xFFFE would look like the mark for two-byte text. For
    // example, 70000 is 0x11170, stored as 70 11 01 00.
    const Case cases[] = {
        {0, std::string("\x00", 1)},
        {254, "\xFE"},
        {255, std::string("\xFF\xFF\x00", 3)},
        {0xFFFD, "\xFF\xFD\xFF"},
        {0xFFFE, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
        {70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CMember m;
        m.m_typeCode = kTypeChar;
        m.m_name.assign(c.length, u'\u00E9');  // é, beyond 8 bits of ASCII
        m.m_typeName = u"\u20AC";
        CCacheDS ds;
        ds.Append(m);
        const std::string bytes = WriteCds(ds);
        // The name follows the member count, the class header, the two flags and the three
        // numbers, so it starts at byte 29.
        const std::size_t nameAt = 2 + 13 + 2 + 12;
        EXPECT_EQ(bytes.substr(nameAt, 3 + c.mark.size()), "\xFF\xFE\xFF" + c.mark);
        CCacheDS read;
        std::string error;
        ASSERT_TRUE(ReadCds(bytes, read, error)) << error;
        EXPECT_EQ(read, ds);
    }
}

TEST(CacheFile, ManyMembersUseTheLongCount) {
    CCacheDS ds;
    // 0x10005 members are too many for the 16-bit count, so FF FF comes first and then 32 bits: 05
    // 00 01 00. The two alternating kinds make neighbours differ, so a member lost or repeated
    // would show.
    for (int i = 0; i < 0x10005; ++i)
        ds.Append(*CreateMember(i % 2 ? u"int*" : u"JDEDATE", u"unsigned"));
    const std::string bytes = WriteCds(ds);
    EXPECT_EQ(bytes.substr(0, 6), std::string("\xFF\xFF\x05\x00\x01\x00", 6));
    CCacheDS read;
    std::string error;
    ASSERT_TRUE(ReadCds(bytes, read, error)) << error;
    EXPECT_EQ(read, ds);
}

TEST(CacheFile, EightBitStringsAreRead) {
    const std::string name300(300, 'x');
    // Without FF FE FF a string holds one byte per character. The name's 300 characters need FF
    // and a 16-bit count, 0x012C, stored as 2C 01; the type name's 5 fit in one byte.
    const std::string bytes = Bytes({
        {"\x01\x00\xFF\xFF\x01\x00\x07\x00"
         "CMember",
         15},
        {"\x01\x00", 2},
        {"\x06\x00\x00\x00\x03\x00\x00\x00\x04\x00\x00\x00", 12},
        {"\xFF\x2C\x01", 3},  // 300 characters
        name300,
        {"\x05"
         "ch\x80r\xE9",
         6},  // code page bytes: the euro sign and é
    });
    CCacheDS read;
    std::string error;
    ASSERT_TRUE(ReadCds(bytes, read, error)) << error;
    ASSERT_EQ(read.Count(), 1u);
    const CMember& m = read.Members()[0];
    // The stored flags are 01 00, which shows that the pointer flag comes before the unsigned
    // flag.
    EXPECT_TRUE(m.m_pointer);
    EXPECT_FALSE(m.m_unsigned);
    EXPECT_EQ(m.m_typeCode, kTypeChar);
    EXPECT_EQ(m.m_arrayLength, 3);
    EXPECT_EQ(m.m_elementSize, 4);
    EXPECT_EQ(m.m_name, Wide(name300));
    EXPECT_EQ(m.m_typeName, u"ch\u20ACr\u00E9");
}

TEST(CacheFile, EveryTruncationIsAnErrorAndChangesNothing) {
    // Covers the lengths 0 to 92, so a cut falls inside every field; the complete file is left out
    // because it reads without error.
    for (std::size_t n = 0; n < kTwoMembers.size(); ++n) {
        CCacheDS read = Sentinel();
        std::string error;
        EXPECT_FALSE(ReadCds(std::string_view(kTwoMembers).substr(0, n), read, error)) << n;
        EXPECT_NE(error.find("byte"), std::string::npos) << error;
        EXPECT_EQ(read, Sentinel()) << n;
    }
}

TEST(CacheFile, DamagedFilesAreErrorsAndChangeNothing) {
    // Overwrites as many bytes as it is given, so the file keeps its 93 bytes and the offsets of
    // the other fields stay right.
    auto with = [](std::size_t at, std::string_view bytes) {
        std::string file = kTwoMembers;
        file.replace(at, bytes.size(), bytes);
        return file;
    };
    // The second member's tag comes after the count and the whole first member, at byte 59.
    const std::size_t secondTag = 2 + 13 + 2 + 12 + 16 + 14;
    struct Case {
        std::string bytes;
        std::string error;
    };
    // Offset 4 is the schema and 8 the class name. A count of 3 is still plausible for the 91
    // bytes that follow, so reading goes on to the end at byte 93; a count of 6 is refused at
    // once. The two huge name lengths use the two-byte and the one-byte string form.
    const Case cases[] = {
        {with(8, "CMembex"), "the class is \"CMembex\", not CMember"},
        {with(4, std::string("\x02\x00", 2)), "schema 2"},
        {with(4, std::string("\x00\x00", 2)), "schema 0"},
        {with(secondTag, std::string("\x01\x00", 2)), "member 2 refers back to an earlier object"},
        {with(secondTag, std::string("\x00\x00", 2)), "member 2 is absent"},
        {with(secondTag, "\x02\x80"), "member 2 names a class that was not stored"},
        {with(secondTag, "\xFF\xFF"), "a second class header before member 2"},
        {with(2, "\x01\x80"), "member 1 names a class that was not stored"},
        {with(2, std::string("\x00\x00", 2)), "member 1 is absent"},
        {with(0, std::string("\x03\x00", 2)), "the file ends inside a class tag (at byte 93)"},
        {with(0, std::string("\x06\x00", 2)), "6 members declared, but only 91 bytes follow"},
        {Bytes({"\xFF\xFF\xFF\xFF\xFF\xFF", kTwoMembers.substr(2)}), "4294967295 members declared"},
        {Bytes({kTwoMembers.substr(0, 29), "\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"}),
         "a member name of 4294967295 characters runs past the end of the file"},
        {Bytes({"\x01", kTwoMembers.substr(1, 28), "\xFF\xFF\xFF\xFF\xFF\xFF\xFF"}),
         "a member name of 4294967295 characters runs past the end of the file"},
        {kTwoMembers + "x", "1 bytes after the last member"},
    };
    for (const Case& c : cases) {
        CCacheDS read = Sentinel();
        std::string error;
        EXPECT_FALSE(ReadCds(c.bytes, read, error)) << c.error;
        // Looks for a part of the message, so the rows need not repeat its full wording.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(read, Sentinel()) << c.error;
    }
}

class CacheFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory. An old directory with the same id is cleared first.
        m_dir = fs::temp_directory_path() / ("sondar-cds-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

TEST_F(CacheFileOnDisk, SaveThenLoad) {
    const CCacheDS ds = Parsed("JCHAR szName[11]; unsigned long n;");
    std::string error;
    ASSERT_TRUE(SaveCdsFile(Path("Cache.cds"), ds, error)) << error;
    // The file is read with a plain binary stream, not with LoadCdsFile, so a mistake shared by
    // saving and loading cannot hide.
    std::ifstream in(Path("Cache.cds"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), kTwoMembers);
    CCacheDS read = Sentinel();
    ASSERT_TRUE(LoadCdsFile(Path("Cache.cds"), read, error)) << error;
    EXPECT_EQ(read, ds);
}

TEST_F(CacheFileOnDisk, ErrorsNameTheFile) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(Path("bad.cds"), std::ios::binary) << kTwoMembers.substr(0, 20);
    // One byte over the limit, the smallest size that must be refused.
    std::ofstream(Path("big.cds"), std::ios::binary)
        << std::string(std::size_t(kMaxCdsBytes) + 1, '\0');
    ASSERT_EQ(::mkfifo(Path("fifo.cds").c_str(), 0600), 0);
    const std::string cases[][2] = {
        {Path("missing.cds"), "No such file"},
        {Path("bad.cds"), "not a cache definition file: 2 members declared"},
        {Path("big.cds"), "larger than 64 MiB"},
        // Opening a FIFO for reading would wait for a writer for good.
        {Path("fifo.cds"), "not a regular file"},
        {m_dir.string(), "not a regular file"},
    };
    for (const auto& [path, reason] : cases) {
        CCacheDS read = Sentinel();
        std::string error;
        EXPECT_FALSE(LoadCdsFile(path, read, error));
        // rfind with position 0 can match just at the start, so this requires the message to begin
        // with the path.
        EXPECT_EQ(error.rfind(path, 0), 0u) << error;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_EQ(read, Sentinel());
    }
    std::string error;
    // The directory does not exist and saving must not create it, so the call fails with a message
    // that names it.
    EXPECT_FALSE(SaveCdsFile(Path("no-dir/x.cds"), Sentinel(), error));
    EXPECT_NE(error.find("no-dir"), std::string::npos) << error;
}

}  // namespace
}  // namespace sondar
