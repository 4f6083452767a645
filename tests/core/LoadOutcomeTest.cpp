#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <thread>

#include "TestSupport.h"
#include "model/LoadLog.h"

namespace sondar {
namespace {

namespace fs = std::filesystem;
using test::KHeaderLine;
using test::KLine;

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
    CSondarSettings settings;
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
        LoadOutcome outcome = LoadLog(fifo, settings, options);
        writer.join();
        ASSERT_EQ(outcome.result, LoadResult::Loaded) << outcome.error;
        ASSERT_EQ(outcome.model->m_entries.size(), 20001u);
        EXPECT_EQ(outcome.model->m_entries[1]->m_message.view(), "SELECT * FROM F0");
        EXPECT_EQ(outcome.model->m_entries.back()->m_message.view(), "SELECT * FROM F19999");
        EXPECT_EQ(outcome.model->m_processes[0]->m_threads.size(), 3u);
    }
}

TEST_F(LoadOutcomeTest, ACharacterDeviceOpens) {
    const LoadOutcome outcome = LoadLog("/dev/null", settings, LoadOptions{});
    EXPECT_EQ(outcome.result, LoadResult::UnknownFormat);
    ASSERT_NE(outcome.model, nullptr);
    EXPECT_TRUE(outcome.model->m_entries.empty());
}

TEST_F(LoadOutcomeTest, FailuresToOpenNameTheFileAndTheFirstReason) {
    const std::string missing = (m_dir / "missing.log").string();
    const LoadOutcome outcome = LoadLog(missing, settings, LoadOptions{});
    EXPECT_EQ(outcome.result, LoadResult::CannotOpen);
    EXPECT_EQ(outcome.model, nullptr);
    EXPECT_EQ(outcome.error, missing + ": No such file or directory");
    EXPECT_EQ(OutcomeMessage(outcome.result), "Failed to open file.");
}

TEST_F(LoadOutcomeTest, UnknownFormatGivesAnEmptyModelWithTheDetectionFields) {
    LoadOptions options;
    test::ServeFromMemory(options, "no log here\n");
    options.previous.tabCount = 2;
    const LoadOutcome outcome = LoadLog("memory.log", settings, options);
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
        const LoadOutcome outcome = LoadLog("failing.log", settings, options);
        EXPECT_EQ(outcome.result, LoadResult::Failed);
        EXPECT_EQ(outcome.model, nullptr);
        EXPECT_EQ(outcome.error, "failing.log: read failed");
    }
    LoadOptions options;
    options.openFile = [](const std::string&, std::string&) -> std::unique_ptr<ByteSource> {
        throw std::bad_alloc();
    };
    const LoadOutcome outcome = LoadLog("huge.log", settings, options);
    EXPECT_EQ(outcome.result, LoadResult::Failed);
    EXPECT_EQ(outcome.error, "huge.log: not enough memory");
}

TEST_F(LoadOutcomeTest, TheDocumentKeepsItsModelWhenALoadFails) {
    test::RecordingNotifier notifier;
    CSondarDoc doc(settings);
    doc.m_notifier = &notifier;
    ASSERT_TRUE(test::LoadText(doc, KHeaderLine()));
    const CLogModel* before = &doc.Model();
    EXPECT_FALSE(doc.TakeLoad({LoadResult::Failed, nullptr, "x.log: not enough memory"}));
    EXPECT_EQ(&doc.Model(), before);
    EXPECT_EQ(doc.Model().m_entries.size(), 1u);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], "Failed to load file.");
    EXPECT_EQ(notifier.details[0], "x.log: not enough memory");
}

// Settings changed while a load runs do not reach it: it took a copy.
TEST_F(LoadOutcomeTest, TheLoadUsesTheSettingsItStartedWith) {
    CSondarSettings app;
    CSondarDoc doc(app);
    ASSERT_TRUE(test::LoadText(doc, KHeaderLine() + KLine("09:00:03.000000", 1200, 3400, "x")));
    EXPECT_EQ(doc.Model().m_timingGaps.size(), 1u);
    app.m_threshold = 5.0f;
    EXPECT_EQ(doc.Model().Settings().m_threshold, 1.0f);
    ASSERT_TRUE(doc.LoadLog());
    EXPECT_TRUE(doc.Model().m_timingGaps.empty());
    EXPECT_EQ(doc.Model().Settings().m_threshold, 5.0f);
}

}  // namespace
}  // namespace sondar
