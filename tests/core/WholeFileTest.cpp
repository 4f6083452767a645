/*
 * Runs whole-file writing and reading against real files: each test gets its own folder under the
 * system temporary directory, calls the one-shot functions or the streaming writer, and then
 * checks bytes, mode bits, owner and what entries are left on disk. A leftover temporary file
 * shows up as one entry too many, so a test must account for whatever it puts in its folder. Two
 * tests run the same checks over a table of path kinds. Root passes permission checks that stop
 * other users, so some steps depend on the effective user id.
 */
#include "platform/Directory.h"
#include "platform/WholeFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart and the test name keeps tests of one process
        // apart. Process ids get reused, so a folder left by a run that died is removed before
        // use.
        m_dir = fs::temp_directory_path() /
                ("sondar-wholefile-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // Removing entries needs write and search permission on the folder, which a test may have
        // taken away, so the owner's rights come back first.
        fs::permissions(m_dir, fs::perms::owner_all);
        fs::remove_all(m_dir);
    }
    static std::string Read(const fs::path& p) {
        // Binary mode keeps \r\n and NUL bytes as stored. A file that cannot be opened reads as an
        // empty string, so a non-empty expectation also proves that the file exists.
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::size_t Entries() const {
        // Counts direct children only; a subfolder or a link is one entry.
        return std::size_t(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    }
    fs::path m_dir;
};

TEST_F(WholeFileTest, CreatesAndReplacesKeepingTheMode) {
    const fs::path file = m_dir / "jde.ini";
    std::string error;
    ASSERT_TRUE(sondar::platform::WriteFileWhole(file, "first\r\n", error)) << error;
    EXPECT_EQ(Read(file), "first\r\n");

    ::chmod(file.c_str(), 0640);
    // The explicit length 7 covers s, e, NUL, c, o, n, d. Built from the literal alone, the string
    // would end at the NUL as "se", and a writer that stops there would go unnoticed.
    ASSERT_TRUE(sondar::platform::WriteFileWhole(file, std::string("se\0cond", 7), error)) << error;
    EXPECT_EQ(Read(file), std::string("se\0cond", 7));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries. A replacement created with the
    // common 0666 under umask 022 would show 0644 here, so 0640 proves that the mode was carried
    // over.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(), 1u) << "no temporary file is left beside the target";
}

TEST_F(WholeFileTest, FailureNamesThePathAndLeavesTheOldFile) {
    const fs::path file = m_dir / "gaps.csv";
    std::string error;
    ASSERT_TRUE(sondar::platform::WriteFileWhole(file, "old", error));
    if (::geteuid() != 0) {
        // A folder that cannot be written: nothing changes, the reason is given.
        fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
        // Read and search permission still let the path be looked up, but no entry can be created,
        // renamed or removed in the folder, so no replacement can be put beside the target.
        EXPECT_FALSE(sondar::platform::WriteFileWhole(file, "new", error));
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
        // Put back before the later cases, so that their refusals come from the target itself and
        // not from this folder's permissions.
        fs::permissions(m_dir, fs::perms::owner_all);
        EXPECT_EQ(Read(file), "old");
    }
    // A folder as the target, and a target in a missing folder.
    EXPECT_FALSE(sondar::platform::WriteFileWhole(m_dir, "x", error));
    EXPECT_NE(error.find(m_dir.string()), std::string::npos) << error;
    EXPECT_FALSE(sondar::platform::WriteFileWhole(m_dir / "none" / "f.txt", "x", error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    // Only gaps.csv remains: the refused writes created neither the missing folder nor a temporary
    // file.
    EXPECT_EQ(Entries(), 1u);
}

// Bytes written a piece at a time reach the target only on Commit; a writer
// dropped before that, or whose stream failed, leaves the old file and no
// temporary file.
TEST_F(WholeFileTest, StreamedWriteReplacesOnlyOnCommit) {
    using sondar::platform::WholeFileWriter;
    const fs::path file = m_dir / "trace.json";
    std::string error;
    ASSERT_TRUE(sondar::platform::WriteFileWhole(file, "old", error));
    {
        // The writer lives only to the end of this block; its destruction without a Commit is the
        // case under test.
        const auto writer = WholeFileWriter::Open(file, error);
        ASSERT_TRUE(writer) << error;
        std::fputs("dropped", writer->Stream());
        // Without the flush the bytes could still sit in the stream's buffer, and an unchanged
        // target would prove nothing.
        std::fflush(writer->Stream());
        EXPECT_EQ(Read(file), "old");
        // The target and the temporary file that holds the streamed bytes.
        EXPECT_EQ(Entries(), 2u);
    }
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Entries(), 1u);

    {
        const auto writer = WholeFileWriter::Open(file, error);
        ASSERT_TRUE(writer) << error;
        std::fputs("half", writer->Stream());
        std::fgetc(writer->Stream());  // a read of a stream open for writing: its error is set
        // A stream's error flag stays set until it is cleared, so Commit can still see the failure
        // although the fputs before it succeeded.
        EXPECT_FALSE(writer->Commit(error));
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the path.
        EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
    }
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Entries(), 1u);

    const auto writer = WholeFileWriter::Open(file, error);
    ASSERT_TRUE(writer) << error;
    std::fputs("{\"traceEvents\": [", writer->Stream());
    std::fputs("]}\n", writer->Stream());
    ASSERT_TRUE(writer->Commit(error)) << error;
    EXPECT_EQ(Read(file), "{\"traceEvents\": []}\n");
    // The writer is still alive here, so it is Commit and not the destructor that leaves a single
    // entry.
    EXPECT_EQ(Entries(), 1u);
    // Refused as a whole write is: a folder is no target.
    EXPECT_FALSE(WholeFileWriter::Open(m_dir, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

// Follows links, so it gives the mode of the final target. A failed stat gives 0, which cannot
// equal a checked mode, since 0 in the table means that the mode is not checked.
mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every kind of path a writer may meet. A write goes through links to their
// final target and keeps its mode; what is not a regular file, and a file
// nobody may write, is refused at once (no open that could block) and left
// as it was.
TEST_F(WholeFileTest, KindsOfPathAWriterMayMeet) {
    // Each row sets either refusal or written and leaves the other null; the loop picks its branch
    // by refusal and reads written only after a success.
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> make;  // makes dir/"target" and more
        const char* refusal;  // in the error; null when the write succeeds
        const char* written;  // the file that then holds the new bytes
        mode_t mode;          // its mode afterwards (0: not checked)
    };
    // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the mode changes. The mode is set by chmod because the umask would cut bits from a
    // creation mode.
    auto file = [](const fs::path& p, mode_t mode) {
        std::ofstream(p, std::ios::binary) << "old";
        ::chmod(p.c_str(), mode);
    };
    const Case cases[] = {
        {"missing file", [](const fs::path&) {}, nullptr, "target", 0},
        {"regular file", [&](const fs::path& d) { file(d / "target", 0640); }, nullptr, "target",
         0640},
        {"write-only file", [&](const fs::path& d) { file(d / "target", 0200); }, nullptr, "target",
         0200},
        {"relative link",
         [&](const fs::path& d) {
             // A relative link is resolved from the folder that holds it, so the bytes must land
             // in dir/shared while the link stays in dir.
             fs::create_directory(d / "shared");
             file(d / "shared" / "real.ini", 0604);
             fs::create_symlink("shared/real.ini", d / "target");
         },
         nullptr, "shared/real.ini", 0604},
        {"chain of links, absolute and relative",
         [&](const fs::path& d) {
             file(d / "real.ini", 0660);
             fs::create_symlink("real.ini", d / "middle");
             // The lookup goes from target by an absolute path to middle, and from there by a
             // relative one to real.ini.
             fs::create_symlink(d / "middle", d / "target");
         },
         nullptr, "real.ini", 0660},
        {"dangling link", [](const fs::path& d) { fs::create_symlink("made.ini", d / "target"); },
         nullptr, "made.ini", 0},
        {"read-only file", [&](const fs::path& d) { file(d / "target", 0444); }, "read-only",
         nullptr, 0},
        {"link to a read-only file",
         [&](const fs::path& d) {
             file(d / "real.ini", 0400);
             fs::create_symlink("real.ini", d / "target");
         },
         "read-only", nullptr, 0},
        {"folder", [](const fs::path& d) { fs::create_directory(d / "target"); },
         "not a regular file", nullptr, 0},
        {"FIFO", [](const fs::path& d) { ::mkfifo((d / "target").c_str(), 0600); },
         "not a regular file", nullptr, 0},
        {"link to a device",
         [](const fs::path& d) { fs::create_symlink("/dev/null", d / "target"); },
         "not a regular file", nullptr, 0},
        {"loop of links",
         [](const fs::path& d) {
             // Each link names the other, so a lookup never reaches a file and the system gives up
             // with an error.
             fs::create_symlink("other", d / "target");
             fs::create_symlink("target", d / "other");
         },
         "Too many levels of symbolic links", nullptr, 0},
        {"missing folder",
         [](const fs::path& d) { fs::create_symlink("none/x.ini", d / "target"); }, "No such file",
         nullptr, 0},
    };
    for (const Case& c : cases) {
        // The case name becomes a folder name, so names must be unique and contain no slash.
        const fs::path dir = m_dir / c.name;
        fs::create_directories(dir);
        c.make(dir);
        // Links are marked with "@", taken from the entry itself and not from what it leads to. A
        // link replaced by a plain file of the same name therefore changes the listing.
        auto listing = [&] {
            std::string names;
            for (const auto& e : fs::recursive_directory_iterator(dir))
                names += e.path().filename().string() +
                         (fs::is_symlink(e.symlink_status()) ? "@ " : " ");
            return names;
        };
        const std::string before = listing();
        std::string error;
        const bool ok = sondar::platform::WriteFileWhole((dir / "target").string(), "new", error);
        if (c.refusal != nullptr) {
            EXPECT_FALSE(ok) << c.name;
            // The message must begin with the path the caller passed, even where links lead to
            // another file.
            EXPECT_EQ(error.rfind((dir / "target").string() + ": ", 0), 0u)
                << c.name << ": " << error;
            EXPECT_NE(error.find(c.refusal), std::string::npos) << c.name << ": " << error;
            EXPECT_EQ(listing(), before) << c.name;
            // Asking for the status of a looping link fails, and without an error code that would
            // throw. The type test also keeps Read away from the FIFO, whose opening would block.
            std::error_code loop;
            if (fs::is_regular_file(dir / "target", loop)) {
                EXPECT_EQ(Read(dir / "target"), "old") << c.name;
            }
            continue;
        }
        ASSERT_TRUE(ok) << c.name << ": " << error;
        EXPECT_EQ(Read(dir / "target"), "new") << c.name;
        // Both names must give the new bytes: the first read goes through any links, this one goes
        // straight to the final file.
        EXPECT_EQ(Read(dir / c.written), "new") << c.name;
        if (c.mode != 0) {
            EXPECT_EQ(ModeOf(dir / c.written), c.mode) << c.name;
        }
        // Links stay links, and no temporary file is left.
        EXPECT_EQ(fs::is_symlink(dir / "target"), before.find("target@") != std::string::npos)
            << c.name;
        EXPECT_EQ(listing().find(".sondar-"), std::string::npos) << c.name;
    }
}

// The owner of a replaced file stays when the process may give files away.
TEST_F(WholeFileTest, KeepsTheOwnerWhereThatIsAllowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const fs::path file = m_dir / "jde.ini";
    std::ofstream(file) << "old";
    // Ids other than root's 0, so a replacement that simply kept its creator's ids would fail the
    // checks below.
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    std::string error;
    ASSERT_TRUE(sondar::platform::WriteFileWhole(file, "new", error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

// Reading a whole file refuses anything but a regular file at once.
TEST_F(WholeFileTest, KindsOfPathAReaderMayMeet) {
    std::ofstream(m_dir / "plain.ini") << "bytes";
    fs::create_symlink("plain.ini", m_dir / "link.ini");
    ::mkfifo((m_dir / "fifo.ini").c_str(), 0600);
    // This device never reaches an end, and opening a FIFO that has no writer blocks, so a reader
    // that opened first and checked later could hang here.
    fs::create_symlink("/dev/zero", m_dir / "device.ini");
    const struct {
        const char* name;
        bool read;
        bool missing;
        const char* reason;
    } cases[] = {
        {"plain.ini", true, false, ""},
        {"link.ini", true, false, ""},
        {"none.ini", false, true, "No such file"},
        {"fifo.ini", false, false, "not a regular file"},
        {"device.ini", false, false, "not a regular file"},
        {".", false, false, "not a regular file"},
    };
    for (const auto& c : cases) {
        std::string bytes;
        bool missing = false;
        std::string error;
        const std::string path = (m_dir / c.name).string();
        EXPECT_EQ(sondar::platform::ReadFileWhole(path, bytes, missing, error), c.read) << c.name;
        EXPECT_EQ(missing, c.missing) << c.name;
        EXPECT_EQ(bytes, c.read ? "bytes" : "") << c.name;
        if (!c.read) {
            // The table holds only the start of the system's text for an absent file; the rest is
            // added so that the whole message is compared.
            EXPECT_EQ(error, path + ": " + c.reason + (c.missing ? " or directory" : ""));
        }
    }
    std::string bytes;
    bool missing = false;
    std::string error;
    // The file holds 5 bytes and the last argument allows 4, so it is over the limit by one.
    EXPECT_FALSE(
        sondar::platform::ReadFileWhole((m_dir / "plain.ini").string(), bytes, missing, error, 4));
    EXPECT_EQ(error, (m_dir / "plain.ini").string() + ": larger than 4 bytes");
}

}  // namespace
