/*
 * Loads real files through a document and checks the model it then shows, what it reports and what
 * it leaves on disk. Each test writes its logs into a directory of its own, and the fixture points
 * TMPDIR below it so that leftover temporary copies can be seen. A successful load puts a new
 * model in place of the old one, a failed open keeps the old one, and a failed detection leaves an
 * empty one. The progress test calls the free LoadLog function instead, to set the threads, the
 * job sizes and the stop conditions.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "load/LoadLog.h"
#include "platform/File.h"

namespace sondar {
namespace {

namespace fs = std::filesystem;
using test::KHeaderLine;
using test::KLine;
using test::RecordingNotifier;

// Loads real files from a private directory, which is also the temporary directory.
class LoadLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The temporary directory is looked up before TMPDIR is changed below; afterwards the
        // lookup would give the private one.
        m_dir =
            fs::temp_directory_path() /
            ("sondar-load-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The same name can come up again in a later run, so anything left under it is removed
        // first.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "tmp");
        const char* old = std::getenv("TMPDIR");
        // Copied into a string because setenv may invalidate the pointer getenv returned. The flag
        // beside it tells an unset variable from an empty one.
        m_oldTmp = old ? old : "";
        m_hadTmp = old != nullptr;
        ::setenv("TMPDIR", (m_dir / "tmp").c_str(), 1);
        doc.m_notifier = &notifier;
    }
    void TearDown() override {
        // TMPDIR is put back before the directory goes. Left as it was, it would name a removed
        // directory, and the next SetUp would throw when it asks for the temporary directory.
        if (m_hadTmp) {
            ::setenv("TMPDIR", m_oldTmp.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        fs::remove_all(m_dir);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path p = m_dir / name;
        // Binary mode keeps CR, LF and zero bytes as given. The stream is a temporary, closed at
        // the end of this statement, so the file is complete before its path is handed out. An
        // existing file of that name is overwritten.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // The document is the same for all loads of one test, so a second call starts from what the
    // first left behind.
    bool Load(const std::string& path) {
        doc.m_logPath = path;
        return doc.LoadLog();
    }
    bool TempDirEmpty() const { return fs::is_empty(m_dir / "tmp"); }

    fs::path m_dir;
    std::string m_oldTmp;
    bool m_hadTmp = false;
    CSondarDoc doc;
    RecordingNotifier notifier;
};

TEST_F(LoadLogTest, LoadsAKernelLogAndSwapsItsModelInWhole) {
    // Whoever shows the model before a load keeps it, whole, after the swap.
    const std::shared_ptr<const CLogModel> before = doc.SharedModel();
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->m_entries.empty());
    ASSERT_TRUE(Load(Write("a.log", KHeaderLine() + KLine("09:00:01.000000", 1200, 3400, "x"))));
    const std::shared_ptr<const CLogModel> first = doc.SharedModel();
    EXPECT_NE(first, before);
    EXPECT_EQ(&doc.Model(), first.get());
    EXPECT_EQ(doc.Model().m_format, 0u);
    EXPECT_EQ(doc.Model().m_tabCount, 1);
    // The header line is an entry too, so one further line makes two.
    EXPECT_EQ(doc.Model().m_entries.size(), 2u);
    EXPECT_TRUE(notifier.messages.empty());

    ASSERT_TRUE(Load(Write("b.log", KHeaderLine() + KLine("09:00:01.000000", 1200, 3400, "x") +
                                        KLine("09:00:02.000000", 1200, 3401, "y"))));
    EXPECT_NE(doc.SharedModel(), first);
    EXPECT_EQ(doc.Model().m_entries.size(), 3u);
    // The first model still has its two entries, and the text behind its messages is still
    // readable, although the document has moved on to three.
    ASSERT_EQ(first->m_entries.size(), 2u);
    EXPECT_EQ(first->m_processes.size(), 1u);
    EXPECT_EQ(first->m_entries[1]->m_message.view(), "x");

    // A file that cannot be read leaves the model shown as it was.
    const std::shared_ptr<const CLogModel> shown = doc.SharedModel();
    EXPECT_FALSE(Load((m_dir / "missing.log").string()));
    EXPECT_EQ(doc.SharedModel(), shown);
}

TEST_F(LoadLogTest, AwkwardFiles) {
    const std::string head = KHeaderLine();
    // The entry count includes the header line where the bytes begin with one. The empty lines
    // that CR LF produces add no entries, so two such lines stay at two.
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::size_t entries;
    } cases[] = {
        {"empty", "", false, 0},
        {"binary",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                     20),
         false, 0},
        {"cr lf",
         "Jan 05 09:00:00.000001 - 1/2 T\tEntering JDB_X\r\n"
         "Jan 05 09:00:00.000002 - 1/2 T\tSecond\r\n",
         true, 2},
        {"unterminated last line", head + "Jan 05 09:00:09 - 1/2 T\tlast", true, 1},
        {"nul bytes", head + std::string("Jan 05 09:00:01 - 1/2 T\tab\0cd\n", 30), true, 2},
        // the rest of the long line makes two more one-word lines, accepted as such
        {"a 20,000-byte line", head + "Jan 05 09:00:01 - 1/2 T\t" + std::string(20000, 'x') + "\n",
         true, 4},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the count below is of this load's messages alone.
        notifier.messages.clear();
        EXPECT_EQ(Load(Write("awkward.log", c.bytes)), c.ok) << c.name;
        EXPECT_EQ(doc.Model().m_entries.size(), c.entries) << c.name;
        if (!c.ok) {
            ASSERT_EQ(notifier.messages.size(), 1u) << c.name;
            EXPECT_EQ(notifier.messages[0], "Error: Cannot determine tracing log format");
        }
    }
}

TEST_F(LoadLogTest, NulEndsTheMessageAndLongLinesSplit) {
    // The length 30 is the whole line with its zero byte and LF; without it the literal would stop
    // after "ab".
    ASSERT_TRUE(
        Load(Write("n.log", KHeaderLine() + std::string("Jan 05 09:00:01 - 1/2 T\tab\0cd\n", 30))));
    EXPECT_EQ(doc.Model().m_entries[1]->m_message.view(), "ab");
    // The remainder of a long physical line is read as lines of their own: one
    // word each, so they are entries without a time.
    ASSERT_TRUE(Load(Write(
        "l.log", KHeaderLine() + "Jan 05 09:00:01 - 1/2 T\t" + std::string(20000, 'x') + "\n")));
    ASSERT_EQ(doc.Model().m_entries.size(), 4u);
    // "Jan 05 09:00:01 - 1/2 T" and the tab take 24 bytes of the first 8,192-byte piece, which
    // leaves 8,168 for the message. The line has 20,024 bytes in all, so pieces of 8,192 and 3,640
    // follow and become entries 2 and 3.
    EXPECT_EQ(doc.Model().m_entries[1]->m_message.size(), 8192u - 24u);
    EXPECT_EQ(doc.Model().m_entries[2]->Month().view(), "MONTH");
    EXPECT_EQ(doc.Model().m_entries[3]->m_timeOfDay, 0u);
}

TEST_F(LoadLogTest, MissingFileAndDirectoryFailToOpen) {
    for (const std::string& path : {(m_dir / "missing.log").string(), m_dir.string()}) {
        notifier.messages.clear();
        notifier.details.clear();
        EXPECT_FALSE(Load(path)) << path;
        ASSERT_EQ(notifier.messages.size(), 1u) << path;
        EXPECT_EQ(notifier.messages[0], "Failed to open file.");
        // The detail has to name the path, since the message itself is the same for any file.
        EXPECT_NE(notifier.details[0].find(path), std::string::npos);
        EXPECT_TRUE(TempDirEmpty());
    }
}

TEST_F(LoadLogTest, FailedOpenLeavesTheModelUntouched) {
    ASSERT_TRUE(Load(Write("a.log", KHeaderLine())));
    // Unlike a failed detection, which empties the model, a file that cannot be opened leaves the
    // earlier entries in place.
    EXPECT_FALSE(Load((m_dir / "missing.log").string()));
    EXPECT_EQ(doc.Model().m_entries.size(), 1u);
}

TEST_F(LoadLogTest, ALockedLogIsReadFromATemporaryCopy) {
    const std::string path = Write("locked.log", KHeaderLine());
    std::vector<std::string> opened;
    // Refuses only the original path and notes each path asked for, so the load has to fall back
    // to a copy, which opens normally.
    doc.m_options.openFile = [&](const std::string& p,
                                 std::string& error) -> std::unique_ptr<ByteSource> {
        opened.push_back(p);
        if (p == path) {
            error = "Permission denied";
            return nullptr;  // stands in for a file another program holds exclusively
        }
        return platform::OpenShared(p, error);
    };
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(doc.Model().m_entries.size(), 1u);
    // Two opens in this order: the log itself, then its copy.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(fs::path(opened[1]).parent_path(), m_dir / "tmp");
    // With a start position of 0, rfind can match only at the beginning, so this checks that the
    // name starts with "NEW".
    EXPECT_EQ(fs::path(opened[1]).filename().string().rfind("NEW", 0), 0u);
    EXPECT_TRUE(TempDirEmpty());  // the copy is gone
}

TEST_F(LoadLogTest, TemporaryCopyIsRemovedWhenDetectionFails) {
    const std::string path = Write("locked.log", "no log here\n");
    // The log is refused again, so detection runs on the copy. It finds no known format there, and
    // the copy must be removed on that path as well.
    doc.m_options.openFile = [&](const std::string& p,
                                 std::string& error) -> std::unique_ptr<ByteSource> {
        if (p == path) return nullptr;
        return platform::OpenShared(p, error);
    };
    EXPECT_FALSE(Load(path));
    EXPECT_TRUE(TempDirEmpty());
}

// Lets a load go on until the given number of reports has been made, and keeps the figures of the
// last one.
class StopAfter : public ILoadProgress {
public:
    explicit StopAfter(int calls) : m_left(calls) {}
    bool OnProgress(std::uint64_t read, std::uint64_t size) override {
        last = read;
        total = size;
        // False asks the load to stop. StopAfter(1) counts down to 0 at the first report and stops
        // there; StopAfter(2) lets one report pass.
        return --m_left > 0;
    }
    std::uint64_t last = 0, total = 0;

private:
    int m_left;
};

TEST_F(LoadLogTest, ReportsProgressAndStopsWhenAsked) {
    std::string log = KHeaderLine();
    for (int i = 0; i < 20000; ++i)
        log += KLine("09:00:01.000000", 1200, 3400, "Entering JDB_Fetch");
    const std::string path = Write("big.log", log);

    // On the calling thread alone, and with reading threads and small jobs.
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        LoadOptions options;
        options.threads = threads;
        options.jobBytes = 32 << 10;
        // The messages alone take 20,000 times 18 bytes, or 360,000, which is more than five steps
        // of 65,536. The first report therefore comes well before the end of the log, and a stop
        // there leaves lines unread.
        options.progressStep = 64 << 10;
        options.readBlockSize = 4096;
        StopAfter never(1 << 30);
        LoadOutcome all = LoadLog(path, options, &never);
        ASSERT_EQ(all.result, LoadResult::Loaded);
        // The last report must come at the very end of the file, not at the last full step.
        EXPECT_EQ(never.last, log.size());
        EXPECT_EQ(never.total, log.size());
        EXPECT_EQ(all.model->m_entries.size(), 20001u);

        StopAfter once(1);
        // A stopped load still returns a model, with some of the entries but not all 20,001.
        LoadOutcome part = LoadLog(path, options, &once);
        ASSERT_EQ(part.result, LoadResult::Stopped);
        EXPECT_GT(part.model->m_entries.size(), 0u);
        EXPECT_LT(part.model->m_entries.size(), 20001u);
        // The entries read before the stop keep their messages once the readers are gone.
        const EntryList& kept = part.model->m_entries;
        EXPECT_EQ(kept[kept.size() - 1]->m_message.view(), "Entering JDB_Fetch");
        // The post-pass ran on what was read.
        EXPECT_EQ(part.model->m_processes[0]->m_end, TimeOfDay(9, 0, 1, 0));

        // A stop flag set before the load starts stops it at its first line.
        const std::atomic<bool> stop{true};
        // No progress object is passed here, so the flag alone has to stop the load.
        LoadOutcome none = LoadLog(path, options, nullptr, &stop);
        ASSERT_EQ(none.result, LoadResult::Stopped);
        EXPECT_LT(none.model->m_entries.size(), 20001u);
    }
}

TEST_F(LoadLogTest, ClearDebugFileTruncates) {
    const std::string path = Write("c.log", KHeaderLine());
    ASSERT_TRUE(Load(path));
    doc.OnClearDebugFile();
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(doc.Model().m_entries.size(), 1u);  // the model stays
    doc.m_logPath = (m_dir / "missing.log").string();
    doc.OnClearDebugFile();  // nothing happens, nothing is said
    EXPECT_TRUE(notifier.messages.empty());
    // Clearing a log that does not exist must not create it.
    EXPECT_FALSE(fs::exists(doc.m_logPath));
}

TEST_F(LoadLogTest, ReanalysisKeepsDetectionResults) {
    ASSERT_TRUE(Load(Write("a.log", KHeaderLine())));
    EXPECT_EQ(doc.Model().m_tabCount, 1);
    // A re-analysis of a file that only has a UBE line keeps the tab count.
    ASSERT_TRUE(Load(Write("a.log", "--UBE--[1]-- Report\n")));
    EXPECT_EQ(doc.Model().m_tabCount, 1);
    EXPECT_TRUE(doc.Model().m_hasUbe);
    // Once a detection found a JAS log, the document's format never goes back.
    doc.m_logPath = SONDAR_FIXTURES "/jas-two-users.log";
    ASSERT_TRUE(doc.LoadLog());
    EXPECT_EQ(doc.Model().m_format, 1u);
    // A kernel log gave format 0 in a fresh document, but after the JAS log it is loaded as format
    // 1. The kernel checks above therefore have to come before the JAS load.
    ASSERT_TRUE(Load(Write("a.log", KHeaderLine())));
    EXPECT_EQ(doc.Model().m_format, 1u);
}

TEST_F(LoadLogTest, FailedDetectionEmptiesTheModelAndKeepsFormatFields) {
    ASSERT_TRUE(Load(Write("a.log", KHeaderLine())));
    // The file opens but holds no known format: the load returns false and the earlier entries are
    // gone, while the tab count of 1 is carried over.
    EXPECT_FALSE(Load(Write("b.log", "no log here\n")));
    EXPECT_TRUE(doc.Model().m_entries.empty());
    EXPECT_TRUE(doc.Model().m_processes.empty());
    EXPECT_EQ(doc.Model().m_tabCount, 1);
    EXPECT_FALSE(Load(Write("b.log", "")));  // an empty model emptied again
    EXPECT_TRUE(doc.Model().m_entries.empty());
}

}  // namespace
}  // namespace sondar
