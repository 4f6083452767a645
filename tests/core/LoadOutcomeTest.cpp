#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>

#include "TestSupport.h"
#include "load/LoadLog.h"
#include "platform/File.h"

namespace sondar {
namespace {

namespace fs = std::filesystem;
using test::KHeaderLine;
using test::KLine;

// Gives lines + 1 entries, as the header line is one too. The thread ids go round 3400, 3401 and
// 3402, and each message ends in its own number, so the first and the last line can be told from
// the rest.
std::string BigKernelLog(int lines) {
    std::string log = KHeaderLine();
    for (int i = 0; i < lines; ++i)
        log += KLine("09:00:01.000000", 1200, 3400 + i % 3, "SELECT * FROM F" + std::to_string(i));
    return log;
}

class LoadOutcomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("sondar-outcome-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

// A pipe cannot be rewound: what detection read must be read again, not lost.
TEST_F(LoadOutcomeTest, AFifoLoadsCompletely) {
    const std::string log = BigKernelLog(20000);
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        const std::string fifo = (m_dir / ("log.fifo" + std::to_string(threads))).string();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << log; });
        LoadOptions options;
        options.threads = threads;
        options.readBlockSize = 4096;  // detection reads a part of the log only
        options.jobBytes = 64 << 10;
        LoadOutcome outcome = LoadLog(fifo, options);
        writer.join();
        ASSERT_EQ(outcome.result, LoadResult::Loaded) << outcome.error;
        ASSERT_EQ(outcome.model->m_entries.size(), 20001u);
        EXPECT_EQ(outcome.model->m_entries[1]->m_message.view(), "SELECT * FROM F0");
        EXPECT_EQ(outcome.model->m_entries.back()->m_message.view(), "SELECT * FROM F19999");
        EXPECT_EQ(outcome.model->m_processes[0]->m_threads.size(), 3u);
    }
}

TEST_F(LoadOutcomeTest, ACharacterDeviceOpens) {
    const LoadOutcome outcome = LoadLog("/dev/null", LoadOptions{});
    EXPECT_EQ(outcome.result, LoadResult::UnknownFormat);
    ASSERT_NE(outcome.model, nullptr);
    EXPECT_TRUE(outcome.model->m_entries.empty());
}

TEST_F(LoadOutcomeTest, FailuresToOpenNameTheFileAndTheFirstReason) {
    const std::string missing = (m_dir / "missing.log").string();
    const LoadOutcome outcome = LoadLog(missing, LoadOptions{});
    EXPECT_EQ(outcome.result, LoadResult::CannotOpen);
    EXPECT_EQ(outcome.model, nullptr);
    EXPECT_EQ(outcome.error, missing + ": No such file or directory");
    EXPECT_EQ(OutcomeMessage(outcome.result), "Failed to open file.");
}

TEST_F(LoadOutcomeTest, UnknownFormatGivesAnEmptyModelWithTheDetectionFields) {
    LoadOptions options;
    test::ServeFromMemory(options, "no log here\n");
    options.previous.tabCount = 2;
    const LoadOutcome outcome = LoadLog("memory.log", options);
    EXPECT_EQ(outcome.result, LoadResult::UnknownFormat);
    ASSERT_NE(outcome.model, nullptr);
    EXPECT_TRUE(outcome.model->m_entries.empty());
    EXPECT_EQ(outcome.model->m_tabCount, 2);
    EXPECT_EQ(outcome.error, "memory.log");
}

// A source that fails part way, as a disk or a network share may.
class FailingSource final : public ByteSource {
public:
    FailingSource(std::string bytes, std::size_t failAt)
        : m_bytes(std::move(bytes)), m_failAt(failAt) {}
    long Read(char* buffer, std::size_t n) override {
        if (m_pos >= m_failAt) throw std::runtime_error("read failed");
        // The third limit ends a read right at failAt, so the bytes before it are delivered before
        // the error. With failAt beyond the data the source ends normally: k becomes 0.
        const std::size_t k = std::min({n, m_bytes.size() - m_pos, m_failAt - m_pos});
        std::copy_n(m_bytes.data() + m_pos, k, buffer);
        m_pos += k;
        return static_cast<long>(k);
    }
    bool Rewind() override {
        m_pos = 0;
        return true;
    }
    std::uint64_t Size() const override { return m_bytes.size(); }

private:
    std::string m_bytes;
    std::size_t m_failAt;
    std::size_t m_pos = 0;
};

TEST_F(LoadOutcomeTest, FailuresInsideTheLoadBecomeAnOutcome) {
    const std::string log = BigKernelLog(20000);
    // On the calling thread and on the reading thread of a threaded load.
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        LoadOptions options;
        options.threads = threads;
        options.readBlockSize = 4096;
        options.jobBytes = 16 << 10;
        options.openFile = [&](const std::string&, std::string&) {
            return std::unique_ptr<ByteSource>(
                std::make_unique<FailingSource>(log, log.size() / 2));
        };
        const LoadOutcome outcome = LoadLog("failing.log", options);
        EXPECT_EQ(outcome.result, LoadResult::Failed);
        EXPECT_EQ(outcome.model, nullptr);
        EXPECT_EQ(outcome.error, "failing.log: read failed");
    }
    LoadOptions options;
    options.openFile = [](const std::string&, std::string&) -> std::unique_ptr<ByteSource> {
        throw std::bad_alloc();
    };
    const LoadOutcome outcome = LoadLog("huge.log", options);
    EXPECT_EQ(outcome.result, LoadResult::Failed);
    EXPECT_EQ(outcome.error, "huge.log: not enough memory");
}

TEST_F(LoadOutcomeTest, TheDocumentKeepsItsModelWhenALoadFails) {
    test::RecordingNotifier notifier;
    CSondarDoc doc;
    doc.m_notifier = &notifier;
    ASSERT_TRUE(test::LoadText(doc, KHeaderLine()));
    const CLogModel* before = &doc.Model();
    EXPECT_FALSE(
        doc.TakeLoad({LoadResult::Failed, nullptr, "x.log: not enough memory", {}, {}, {}}));
    EXPECT_EQ(&doc.Model(), before);
    EXPECT_EQ(doc.Model().m_entries.size(), 1u);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], "Failed to load file.");
    EXPECT_EQ(notifier.details[0], "x.log: not enough memory");
}

// Truncating rewrites the same file in place, so a source that has it open sees the change; a new
// file under the old name would go unseen.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void AppendToFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// Reads the source to its end in small reads, doing `meanwhile` once after the
// first `before` bytes, as another program would while a load runs.
std::string ReadAll(ByteSource& source, std::size_t before,
                    const std::function<void()>& meanwhile) {
    std::string bytes;
    bool done = false;
    char buffer[64];
    for (;;) {
        // Checked between reads of up to 64 bytes, so 100 takes effect after 128 bytes, and 0
        // before the first read. At 1000 it acts after the last byte and before the read that
        // finds the end.
        if (!done && bytes.size() >= before) {
            meanwhile();
            done = true;
        }
        const long n = source.Read(buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// What a regular file's source gives when the file changes while it is read.
TEST_F(LoadOutcomeTest, AFileIsReadAsItWasAtOpenAndACutIsSeen) {
    const std::string path = (m_dir / "log.txt").string();
    const std::string start(1000, 'a');
    struct Case {
        const char* name;
        std::size_t before;           // bytes read before the other program acts
        std::function<void()> other;  // what it does
        std::size_t expectedBytes;
        bool expectedChanged;
    };
    // A file that is shorter at the end of the read than its 1,000 bytes at open counts as
    // changed. Written again to 300 bytes, it gives nothing beyond the 512 already read; written
    // again to 2,000, it still delivers 1,000 bytes and passes as unchanged.
    const Case cases[] = {
        {"untouched", 0, [] {}, 1000, false},
        {"appended to", 100, [&] { AppendToFile(path, std::string(5000, 'b')); }, 1000, false},
        {"cut to nothing", 128, [&] { platform::TruncateFile(path); }, 128, true},
        {"cut and written again, shorter", 512, [&] { WriteFile(path, std::string(300, 'c')); },
         512, true},
        // Every byte came, but the file the read ends in is not the one it began.
        {"cut after the last byte", 1000, [&] { WriteFile(path, "x"); }, 1000, true},
        {"cut and written again, longer", 64,
         [&] {
             platform::TruncateFile(path);
             AppendToFile(path, std::string(2000, 'd'));
         },
         1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, start);
        std::string error;
        const auto source = platform::OpenShared(path, error);
        ASSERT_NE(source, nullptr) << error;
        EXPECT_EQ(source->Size(), 1000u);
        const std::string bytes = ReadAll(*source, c.before, c.other);
        EXPECT_EQ(bytes.size(), c.expectedBytes);
        EXPECT_EQ(bytes.substr(0, std::min<std::size_t>(c.before, bytes.size())),
                  start.substr(0, std::min<std::size_t>(c.before, bytes.size())));
        EXPECT_EQ(source->Changed(), c.expectedChanged);
        // A rewind reads the file to its size at open again.
        ASSERT_TRUE(source->Rewind());
        // The limit is the size at open, not the present one: 1,000 of the 6,000 bytes after the
        // append, 300 of the shorter rewrite, 0 of the empty file.
        EXPECT_EQ(ReadAll(*source, 0, [] {}).size(),
                  std::min<std::uintmax_t>(1000, fs::file_size(path)));
    }
}

// Opens the real file, and has another program act on it once the load has
// read `after` bytes of it after detection.
LoadOptions ActingOnTheFile(std::size_t after, std::function<void()> other) {
    // Passes everything on to the real file and counts bytes from the last rewind. Before the
    // first rewind it never acts, so detection sees the file undisturbed.
    class Acting final : public ByteSource {
    public:
        Acting(std::unique_ptr<ByteSource> file, std::size_t after, std::function<void()> other)
            : m_file(std::move(file)), m_after(after), m_other(std::move(other)) {}
        long Read(char* buffer, std::size_t n) override {
            // Taking the function out before calling it makes it run once: after that m_other is
            // empty.
            if (m_other && m_rewound && m_read >= m_after) std::exchange(m_other, nullptr)();
            const long k = m_file->Read(buffer, n);
            if (k > 0) m_read += static_cast<std::size_t>(k);
            return k;
        }
        bool Rewind() override {
            m_rewound = true;
            m_read = 0;
            return m_file->Rewind();
        }
        std::uint64_t Size() const override { return m_file->Size(); }
        // Must be passed on, or the load would get the base class's answer instead of the file's.
        bool Changed() const override { return m_file->Changed(); }

    private:
        std::unique_ptr<ByteSource> m_file;
        std::size_t m_after;
        std::function<void()> m_other;
        std::size_t m_read = 0;
        bool m_rewound = false;
    };
    LoadOptions options;
    options.readBlockSize = 4096;
    options.jobBytes = 16 << 10;
    // Both are captured by value because the lambda outlives this function's parameters. Each open
    // makes a new source with its own copy of the function, so it acts at most once per open.
    options.openFile = [after, other](const std::string& path, std::string& error) {
        std::unique_ptr<ByteSource> file = platform::OpenShared(path, error);
        if (!file) return file;
        return std::unique_ptr<ByteSource>(std::make_unique<Acting>(std::move(file), after, other));
    };
    return options;
}

// A program appending fast to the log cannot keep a load going: it reads the
// lines that were there when it started.
TEST_F(LoadOutcomeTest, ALoadReadsTheFileAsItWasWhenItStarted) {
    const std::string path = (m_dir / "growing.log").string();
    const std::string log = BigKernelLog(5000);
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        WriteFile(path, log);
        LoadOptions options =
            ActingOnTheFile(40000, [&] { AppendToFile(path, BigKernelLog(20000)); });
        options.threads = threads;
        const LoadOutcome outcome = LoadLog(path, options);
        ASSERT_EQ(outcome.result, LoadResult::Loaded) << outcome.error;
        EXPECT_EQ(outcome.model->m_entries.size(), 5001u);
        EXPECT_EQ(outcome.model->m_entries.back()->m_message.view(), "SELECT * FROM F4999");
        EXPECT_EQ(outcome.warning, "");
    }
}

// A log cut while it loads gives what was read before the cut, and says so.
TEST_F(LoadOutcomeTest, ALogCutWhileItLoadsIsReportedAsChanged) {
    const std::string path = (m_dir / "cut.log").string();
    const std::string log = BigKernelLog(5000);
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        WriteFile(path, log);
        LoadOptions options = ActingOnTheFile(40000, [&] { platform::TruncateFile(path); });
        options.threads = threads;
        LoadOutcome outcome = LoadLog(path, options);
        ASSERT_EQ(outcome.result, LoadResult::Loaded) << outcome.error;
        EXPECT_GT(outcome.model->m_entries.size(), 0u);
        EXPECT_LT(outcome.model->m_entries.size(), 5001u);
        EXPECT_EQ(outcome.warning, path + ": changed while reading");

        // The document keeps the word with the model it shows, until the next load.
        CSondarDoc doc;
        ASSERT_TRUE(doc.TakeLoad(std::move(outcome)));
        EXPECT_EQ(doc.LoadWarning(), path + ": changed while reading");
        WriteFile(path, log);
        doc.m_logPath = path;
        ASSERT_TRUE(doc.LoadLog());
        EXPECT_EQ(doc.LoadWarning(), "");
        EXPECT_EQ(doc.Model().m_entries.size(), 5001u);
    }
}

// The document's options carry the threshold of each load; the model keeps
// the one it was read with.
TEST_F(LoadOutcomeTest, TheLoadUsesTheSettingsItStartedWith) {
    CSondarDoc doc;
    ASSERT_TRUE(test::LoadText(doc, KHeaderLine() + KLine("09:00:03.000000", 1200, 3400, "x")));
    EXPECT_EQ(doc.Model().m_timingGaps.size(), 1u);
    doc.m_options.analysis.m_threshold = 5.0f;
    EXPECT_EQ(doc.Model().Settings().m_threshold, 1.0f);
    ASSERT_TRUE(doc.LoadLog());
    EXPECT_TRUE(doc.Model().m_timingGaps.empty());
    EXPECT_EQ(doc.Model().Settings().m_threshold, 5.0f);
}

// Changes the options it watches at the first report, as a program whose
// settings change while a load runs would.
class ChangeOnFirstReport : public ILoadProgress {
public:
    explicit ChangeOnFirstReport(LoadOptions& options) : m_options(options) {}
    bool OnProgress(std::uint64_t bytesRead, std::uint64_t) override {
        if (changedAt == 0) {
            changedAt = bytesRead;
            m_options.analysis.m_threshold = 100.0f;
            m_options.analysis.m_cacheAnalysis = false;
        }
        return true;
    }
    std::uint64_t changedAt = 0;

private:
    LoadOptions& m_options;
};

// Seconds after 09:00:00 on the clock, "HH:MM:SS" and then `fraction`.
std::string Clock(int seconds, const char* fraction) {
    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d%s", 9 + seconds / 3600, seconds / 60 % 60,
                  seconds % 60, fraction);
    return time;
}

// Loads `log` in small reads, jobs and progress steps; its settings change
// at the first progress report, which must come in the first half.
LoadOutcome LoadChangingTheSettings(const std::string& log, unsigned threads) {
    LoadOptions options;
    test::ServeFromMemory(options, log);
    options.threads = threads;
    options.readBlockSize = 4096;
    options.jobBytes = 4096;
    options.progressStep = 4096;
    ChangeOnFirstReport change(options);
    LoadOutcome outcome = LoadLog("memory.log", options, &change);
    EXPECT_GT(change.changedAt, 0u);
    EXPECT_LT(change.changedAt, log.size() / 2);
    return outcome;
}

// The threshold and the cache switch a load starts with measure every line,
// those read after a change of the settings too.
TEST_F(LoadOutcomeTest, AChangeOfTheSettingsDuringALoadDoesNotReachIt) {
    // 2,000 lines two seconds apart, then two caches near the end of the file.
    std::string log = KHeaderLine();
    for (int i = 1; i <= 2000; ++i)
        log += KLine(Clock(i * 2, ".000000"), 1200, 3400, "waiting " + std::to_string(i));
    const char* const caches[][3] = {{"OrderCache", "A1B0", "11:00:00.00000"},
                                     {"LineCache", "A1C0", "11:00:01.00000"}};
    for (const auto& [name, handle, at] : caches) {
        log += KLine(std::string(at) + "0", 1300, 1,
                     "Entering jdeCacheInit Name:[" + std::string(name) + "]") +
               KLine(std::string(at) + "1", 1300, 1,
                     "Created new cache hCache:[0x0000" + std::string(handle) + "]") +
               KLine(std::string(at) + "2", 1300, 1,
                     "hCache:[0x0000" + std::string(handle) + "] Nm:[" + name + "_1] INIT");
    }
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        const LoadOutcome outcome = LoadChangingTheSettings(log, threads);
        ASSERT_EQ(outcome.result, LoadResult::Loaded) << outcome.error;
        const CLogModel& model = *outcome.model;
        EXPECT_EQ(model.Settings().m_threshold, 1.0f);
        EXPECT_TRUE(model.Settings().m_cacheAnalysis);
        EXPECT_EQ(model.m_timingGaps.size(), 2000u);
        ASSERT_EQ(model.m_processes.size(), 2u);
        EXPECT_EQ(model.m_processes[1]->m_cacheAnalysis->m_caches.size(), 2u);
    }
}

// The same for a JAS log, whose users are filed on lanes of their own.
TEST_F(LoadOutcomeTest, AChangeOfTheSettingsDuringAJasLoadDoesNotReachIt) {
    // 2,000 statements of one user two seconds apart: each but the last is settled, and long.
    std::string log;
    for (int i = 1; i <= 2000; ++i)
        log += "22 Sep 2013 " + Clock(i * 2, ",000") +
               " [DEBUG] U1 - [JDBJ]            SELECT * FROM F" + std::to_string(i) + "\n";
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        const LoadOutcome outcome = LoadChangingTheSettings(log, threads);
        ASSERT_EQ(outcome.result, LoadResult::Loaded) << outcome.error;
        const CLogModel& model = *outcome.model;
        ASSERT_EQ(model.m_format, 1u);
        EXPECT_EQ(model.Settings().m_threshold, 1.0f);
        EXPECT_EQ(model.m_jasUsers.at("U1")->m_sqlAnalysis.m_longStatements.size(), 1999u);
    }
}

}  // namespace
}  // namespace sondar
