#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <sys/stat.h>

#include "ModelSignature.h"
#include "TestSupport.h"
#include "load/FollowLog.h"
#include "load/LoadLog.h"

#ifdef SONDAR_HAVE_GEN
#include "JasLog.h"
#include "KernelLog.h"
#endif

namespace sondar {
namespace {

namespace fs = std::filesystem;
using test::KHeaderLine;
using test::KLine;
using test::ModelSignature;

// A log file in a private directory that the test grows or cuts, followed
// from a load of what it first held.
class FollowLogTest : public ::testing::Test {
public:
    void SetUp() override {
        m_dir =
            fs::temp_directory_path() /
            ("sondar-follow-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = (m_dir / "live.log").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void Write(const std::string& bytes) { std::ofstream(m_path, std::ios::binary) << bytes; }
    void Append(const std::string& bytes) {
        std::ofstream(m_path, std::ios::binary | std::ios::app) << bytes;
    }
    LoadOutcome LoadFile(unsigned threads = 1) {
        LoadOptions options = m_options;
        options.threads = threads;
        options.jobBytes = 4096;  // many jobs, so a threaded load hands over state between them
        return LoadLog(m_path, options);
    }
    // Follows the file from a load of what it holds now.
    std::unique_ptr<CFollowLog> Follow(unsigned threads = 1) {
        LoadOutcome outcome = LoadFile(threads);
        EXPECT_TRUE(outcome.model != nullptr) << outcome.error;
        if (outcome.model == nullptr) return nullptr;
        const bool known = outcome.result != LoadResult::UnknownFormat;
        return std::make_unique<CFollowLog>(std::shared_ptr<CLogModel>(std::move(outcome.model)),
                                            m_options, outcome.resume, known);
    }
    // The model of a whole load of the file as it is now.
    std::string Reloaded() {
        LoadOutcome outcome = LoadFile();
        return outcome.model ? ModelSignature(*outcome.model) : "no model";
    }

    // Grows the file from `text` cut at `cuts`, following it from the first
    // cut, and holds the followed model to a whole load after every step.
    void GrowInCuts(const std::string& text, std::vector<std::size_t> cuts, unsigned threads,
                    std::uint64_t stepBytes = 0) {
        std::sort(cuts.begin(), cuts.end());
        cuts.push_back(text.size());
        Write(text.substr(0, cuts.front()));
        std::unique_ptr<CFollowLog> follow = Follow(threads);
        ASSERT_TRUE(follow != nullptr);
        if (stepBytes != 0) follow->SetStepBytes(stepBytes);
        std::size_t allSteps = 0;
        for (std::size_t i = 1; i < cuts.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "cut at " << cuts[i]);
            Append(text.substr(cuts[i - 1], cuts[i] - cuts[i - 1]));
            std::string reason;
            FollowChange change;
            // Steps until nothing more comes: one step unless steps are cut short.
            int steps = 0;
            while ((change = follow->Step(nullptr, &reason)) == FollowChange::Grew)
                ++steps;
            ASSERT_NE(change, FollowChange::Restart) << reason;
            EXPECT_TRUE(stepBytes != 0 || steps <= 1);
            allSteps += std::size_t(steps);
            ASSERT_EQ(ModelSignature(*follow->Model()), Reloaded());
        }
        // Short steps took the growth in more pieces than it came in.
        EXPECT_TRUE(stepBytes == 0 || allSteps > cuts.size()) << allSteps;
    }

    fs::path m_dir;
    std::string m_path;
    LoadOptions m_options;
};

#ifdef SONDAR_HAVE_GEN
// Cuts at random places, and at places that split what belongs together:
// inside a line, right after a CR of a CR LF, inside a run of lines that
// complete one statement (`marker` starts such a run).
std::vector<std::size_t> CutsOf(const std::string& text, std::uint64_t seed,
                                std::string_view marker) {
    test::XorShift random(seed);
    std::vector<std::size_t> cuts;
    for (int i = 0; i < 12; ++i)
        cuts.push_back(random.Below(text.size()));
    for (std::size_t at = text.find(marker), n = 0; at != std::string::npos && n < 4;
         at = text.find(marker, at + 50000), ++n) {
        cuts.push_back(at + marker.size() / 2);        // inside the line
        const std::size_t next = text.find('\n', at);  // after it, before the next of the run
        if (next != std::string::npos) cuts.push_back(next + 1);
    }
    return cuts;
}

TEST_F(FollowLogTest, GeneratedLogsGrownInCutsGiveTheModelOfAWholeLoad) {
    struct Case {
        bool jas;
        unsigned threads;  // of the first load
        std::uint64_t seed;
        std::uint64_t stepBytes;  // the most a step takes; 0: the follow's own
    };
    for (const Case c : {Case{false, 1, 1, 0}, Case{false, 3, 2, 0}, Case{true, 1, 3, 0},
                         Case{true, 3, 4, 0}, Case{false, 1, 5, 9000}, Case{true, 1, 6, 9000}}) {
        SCOPED_TRACE(testing::Message() << (c.jas ? "jas" : "kernel") << " threads " << c.threads
                                        << " seed " << c.seed);
        std::string text;
        {
            gen::LogWriter out(text, 400 << 10);
            if (c.jas) {
                gen::WriteJasLog(out, c.seed, 400 << 10);
            } else {
                gen::WriteKernelLog(out, c.seed, 400 << 10);
            }
        }
        // The first load must hold enough lines for its detection to be final.
        std::vector<std::size_t> cuts = CutsOf(text, c.seed, c.jas ? "Param" : "Return value");
        const std::size_t first = text.size() / 4;
        for (auto& cut : cuts)
            cut = std::max(cut, first);
        GrowInCuts(text, cuts, c.threads, c.stepBytes);
    }
}
#endif

TEST_F(FollowLogTest, CutLinesWaitForTheirEnd) {
    // CR LF ends, a line longer than a line may be (read in pieces), and a JAS
    // statement whose "Param" lines arrive one by one.
    std::string kernel = KHeaderLine();
    for (int i = 0; i < 6; ++i) {
        std::string line = KLine("09:00:0" + std::to_string(i) + ".000000", 1200, 3400 + i % 2,
                                 "Calling Business Function F" + std::to_string(i));
        line.insert(line.size() - 1, "\r");
        kernel += line;
    }
    kernel += KLine("09:00:07.000000", 1200, 3400, std::string(20000, 'x'));
    kernel += KLine("09:00:08.000000", 1200, 3401, "SELECT * FROM PRODDTA.F0101");
    std::vector<std::size_t> kernelCuts;
    for (std::size_t at = kernel.find('\r'); at != std::string::npos;
         at = kernel.find('\r', at + 1))
        kernelCuts.push_back(at + 1);
    const std::size_t longLine = kernel.find("xxx");
    for (std::size_t k : {100u, 8100u, 8192u, 8200u, 16384u, 19999u, 20000u})
        kernelCuts.push_back(longLine + k);
    kernelCuts.push_back(kernel.size() - 3);
    GrowInCuts(kernel, kernelCuts, 1);

    std::string jas;
    for (int i = 0; i < 8; ++i) {
        jas += "05 Jan 2027 09:00:0" + std::to_string(i) +
               ",100 [INFO  ] JDE - [BASE]            message " + std::to_string(i) + "\n";
    }
    jas +=
        "05 Jan 2027 09:00:09,100 [DEBUG ] JDE - [JDBJ]            SELECT * FROM PRODDTA.F0101 "
        "WHERE ( ABAN8 = ? AND ABAT1 = ? )\n";
    jas +=
        "05 Jan 2027 09:00:09,200 [DEBUG ] JDE - [JDBJ]            Param1 : 4242_Types.NUMERIC, \n";
    jas += "05 Jan 2027 09:00:09,300 [DEBUG ] JDE - [JDBJ]            Param2 : C_Types.VARCHAR, \n";
    jas +=
        "05 Jan 2027 09:00:09,400 [APP   ] JDE - [JDBJ]            Object Called: B1100007.Get\n";
    jas += "05 Jan 2027 09:00:12,000 [INFO  ] JDE - [BASE]            next entry\n";
    std::vector<std::size_t> jasCuts;
    for (std::size_t at = jas.find("Param"); at != std::string::npos;
         at = jas.find("Param", at + 1)) {
        jasCuts.push_back(at);
        jasCuts.push_back(jas.find('\n', at) + 1);
    }
    jasCuts.push_back(jas.size() - 1);
    GrowInCuts(jas, jasCuts, 1);
}

TEST_F(FollowLogTest, AGrowthNamesWhatItTouched) {
    Write(KHeaderLine(1200, 3400) + KLine("09:00:01.000000", 1200, 3401, "Plain one"));
    std::unique_ptr<CFollowLog> follow = Follow();
    ASSERT_TRUE(follow != nullptr);
    const CLogModel& model = *follow->Model();
    ASSERT_EQ(model.m_processes.size(), 1u);
    const CThread* second = model.m_processes[0]->m_threads[1].get();

    FollowGrowth growth;
    EXPECT_EQ(follow->Step(&growth), FollowChange::None);
    EXPECT_TRUE(growth.Empty());

    Append(KLine("09:00:02.000000", 1200, 3401, "Plain two") +
           KLine("09:00:03.000000", 1300, 10, "Plain three") + "Jan 05 09:00:04.000000 - 1200");
    EXPECT_EQ(follow->Step(&growth), FollowChange::Grew);
    EXPECT_EQ(growth.entriesBefore, 2u);
    EXPECT_EQ(model.m_entries.size(), 4u);
    EXPECT_EQ(growth.processesBefore, 1u);
    ASSERT_EQ(model.m_processes.size(), 2u);
    ASSERT_EQ(growth.threads.size(), 2u);
    EXPECT_EQ(growth.threads[0], second);
    EXPECT_EQ(growth.threads[1], model.m_processes[1]->m_threads[0].get());
    EXPECT_EQ(growth.processes.size(), 2u);
    // The Plain entry before was dropped from the list for the one that came.
    ASSERT_EQ(second->m_entries.size(), 1u);
    EXPECT_EQ(second->m_entries[0]->m_message.view(), "Plain two");
    EXPECT_EQ(second->m_end, TimeOfDay(9, 0, 2, 0));
    EXPECT_EQ(model.m_processes[0]->m_end, TimeOfDay(9, 0, 2, 0));
    EXPECT_NE(model.ProcessOf(1300), nullptr);

    // The start of a line alone waits; its end brings it.
    EXPECT_EQ(follow->Step(&growth), FollowChange::None);
    Append("/3400 WRK:Main\tPlain four\n");
    EXPECT_EQ(follow->Step(&growth), FollowChange::Grew);
    ASSERT_EQ(growth.threads.size(), 1u);
    EXPECT_EQ(growth.threads[0], model.m_processes[0]->m_threads[0].get());
    EXPECT_EQ(ModelSignature(model), Reloaded());
}

TEST_F(FollowLogTest, ACutOrAnotherFileStartsAfresh) {
    const std::string start = KHeaderLine() + KLine("09:00:01.000000", 1200, 3400, "one");
    struct Case {
        const char* name;
        void (*change)(FollowLogTest&, const std::string&);
        const char* reason;
    };
    const Case cases[] = {
        {"cleared", [](FollowLogTest& t, const std::string&) { t.Write(""); }, "the log was cut"},
        {"cut shorter",
         [](FollowLogTest& t, const std::string& s) { t.Write(s.substr(0, s.size() / 2)); },
         "the log was cut"},
        {"rotated",
         [](FollowLogTest& t, const std::string& s) {
             fs::rename(t.m_path, t.m_path + ".1");
             t.Write(s + s);
         },
         "another file is at the path now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(start);
        std::unique_ptr<CFollowLog> follow = Follow();
        ASSERT_TRUE(follow != nullptr);
        const std::string before = ModelSignature(*follow->Model());
        c.change(*this, start);
        std::string reason;
        EXPECT_EQ(follow->Step(nullptr, &reason), FollowChange::Restart);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(ModelSignature(*follow->Model()), before);  // a restart files nothing
    }
}

TEST_F(FollowLogTest, AFormatThatReadsDifferentlyNowStartsAfresh) {
    // Detection looks at the first 5,001 lines: a later marker with another
    // tab count among them, or the first marker of a log of no known format,
    // changes what the whole file is read as.
    Write(KHeaderLine());
    std::unique_ptr<CFollowLog> follow = Follow();
    ASSERT_TRUE(follow != nullptr);
    Append("Jan 05 09:00:01.000000 - 1200/3400 WRK:Main\t\tEntering JDB_InitUser again\n");
    std::string reason;
    EXPECT_EQ(follow->Step(nullptr, &reason), FollowChange::Restart);
    EXPECT_EQ(reason, "the log's format reads differently now");

    Write("no log here\n");
    follow = Follow();
    ASSERT_TRUE(follow != nullptr);
    EXPECT_EQ(follow->Step(nullptr, &reason), FollowChange::None);
    Append("still none\n");
    EXPECT_EQ(follow->Step(nullptr, &reason), FollowChange::None);
    Append(KHeaderLine());
    EXPECT_EQ(follow->Step(nullptr, &reason), FollowChange::Restart);
    EXPECT_EQ(reason, "the log's format is known now");

    // Past 5,001 lines a marker changes nothing: the file is followed on.
    std::string many = KHeaderLine();
    for (int i = 0; i < 5001; ++i)
        many += KLine("09:00:01.000000", 1200, 3400, "line " + std::to_string(i));
    Write(many);
    follow = Follow();
    ASSERT_TRUE(follow != nullptr);
    Append("Jan 05 09:00:02.000000 - 1200/3400 WRK:Main\t\tEntering JDB_InitUser again\n");
    EXPECT_EQ(follow->Step(nullptr, &reason), FollowChange::Grew) << reason;
    EXPECT_EQ(ModelSignature(*follow->Model()), Reloaded());
}

TEST_F(FollowLogTest, OnlyAWholeLoadOfAPlainFileIsCarriedOn) {
    // A pipe has no appended bytes to read: it is never followed, nor read again.
    const std::string fifo = (m_dir / "pipe.log").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        std::ofstream(fifo, std::ios::binary)
            << KHeaderLine() << KLine("09:00:01.000000", 1200, 3400, "one");
    });
    LoadOutcome piped = LoadLog(fifo, m_options);
    writer.join();
    ASSERT_TRUE(piped.model != nullptr);
    EXPECT_FALSE(piped.resume.plainFile);
    CFollowLog pipe(std::shared_ptr<CLogModel>(std::move(piped.model)), m_options, piped.resume,
                    true);
    EXPECT_EQ(pipe.Step(), FollowChange::None);

    // A load that stopped early is read afresh before it is followed.
    Write(KHeaderLine() + KLine("09:00:01.000000", 1200, 3400, "one"));
    std::atomic<bool> stop{true};
    LoadOutcome stopped = LoadLog(m_path, m_options, nullptr, &stop);
    ASSERT_EQ(stopped.result, LoadResult::Stopped);
    EXPECT_TRUE(stopped.resume.plainFile);
    EXPECT_FALSE(stopped.resume.whole);
    CFollowLog partial(std::shared_ptr<CLogModel>(std::move(stopped.model)), m_options,
                       stopped.resume, true);
    std::string reason;
    EXPECT_EQ(partial.Step(nullptr, &reason), FollowChange::Restart);
    EXPECT_EQ(reason, "the log was not read whole");
}

}  // namespace
}  // namespace sondar
