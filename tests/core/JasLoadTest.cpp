#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "ModelSignature.h"
#include "TestSupport.h"
#include "load/LoadLog.h"

namespace sondar {
namespace {

// A deterministic JAS log full of the awkward cases: statements whose "Param"
// lines are missing, extra, far apart or mixed with other users' lines, "Param"
// lines with no statement waiting, event-rule lines, stack traces, odd and
// zero times, CR LF and lone CR ends, lines longer than 8,192 bytes and zero bytes,
// and "Param" where it makes no "Param" line.
std::string AwkwardJasLog(std::uint64_t seed, bool unterminatedEnd) {
    test::XorShift random(seed);
    const auto next = [&](std::uint64_t n) { return random.Below(n); };
    const char* users[] = {"ALICE", "BOB", "CAROL", "", "DAVE", "USER1 USER2"};
    const char* levels[] = {"DEBUG", "DEBUG", "DEBUG", "INFO", "WARN", "SEVERE", "MANDATORY"};
    const char* messages[] = {
        "SELECT * FROM PRODDTA.F0911 WHERE GLDOC = ? AND GLKCO = ?",
        "SELECT A FROM F4211 WHERE X = ?",
        "UPDATE PRODDTA.F4201 SET A = ?, B = ?, C = ? WHERE D = ?",
        "INSERT INTO F0101 (A) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
        "DELETE FROM F4311 WHERE A = 1",
        "Param1: 4242_Types.NUMERIC,",
        "Param2 : AB_Types.VARCHAR, ",
        "Param3: C_Types.CHAR",
        "Param11: x_Types.LONGVARCHAR",
        "Param no dot here",
        "ends with Param",
        "Object Called: B1389648.F4211BeginDoc",
        "Calling server component X on ENT1",
        "Calling legacy API",
        "Calling F4211FSEditLine",
        "Return value is 1 for F4211FSEditLine",
        "P4210_W4210A, Event Starts : Row Exit",
        "P4210_W4210A, Event Ends: Row Exit",
        "Executing ER of P4210 at ER Line = 12",
        "RT: >>>Beginning ER:\tRow Exit\tForm: P4210_W4210A\t",
        "Found existing cache OrderCache",
        "ERROR in something",
        "IN->[ 1] szA [x]",
        "plain text",
    };
    std::string log;
    int hour = 9, minute = 0, second = 0, milli = 0;
    for (int i = 0; i < 1500; ++i) {
        milli += static_cast<int>(next(5) == 0 ? 1500 : next(400));
        second += milli / 1000;
        milli %= 1000;
        minute += second / 60;
        second %= 60;
        hour += minute / 60;
        minute %= 60;
        std::string line;
        switch (next(50)) {
            case 0:
                line = std::string(9000 + next(9000), 'p');
                break;
            case 1:
                line = "\tat com.example.Frame.run(Frame.java:10)";
                break;
            case 2:
                line = "22 Sep 2013 00:00:00,000 [DEBUG ] ALICE - [JDBJ]  Param1: 7_Types.NUMERIC,";
                break;
            case 3:
                line = "22 Sep 2013 30:75:99,5000 [DEBUG ] BOB - [RUNTIME]  odd time";
                break;
            case 4:
                line = std::string("22 Sep 2013 10:00:00,000 [DEBUG ] BOB - [RUNTIME] ab") + '\0' +
                       "cd";
                break;
            case 5:
            case 6: {
                // Dates an entry keeps in its extra record, on any kind of line.
                const char* dates[] = {"300 Sep", "-129 Sep", "22 ep", "99 Sep"};
                line = std::string(dates[next(std::size(dates))]) +
                       " 2013 10:00:00,000 [DEBUG ] ALICE - [JDBJ]  " +
                       messages[next(std::size(messages))];
                break;
            }
            case 7:
                // "Param" in the header only, or cut off by a zero byte.
                line = next(2) ? "22 Sep 2013 10:00:00,000 [DEBUG ] Param - [JDBJ]  plain text"
                               : std::string("22 Sep 2013 10:00:00,000 [DEBUG ] ALICE - [JDBJ]  ") +
                                     (next(2) ? "Par" : "ab") + '\0' + "am1: 5_Types.NUMERIC,";
                break;
            case 8: {
                // "Param" across the end of a line's first 8,192 bytes.
                const std::string head = "22 Sep 2013 10:00:00,000 [DEBUG ] BOB - [JDBJ]  ";
                line = head + std::string(8192 - head.size() - 1 - next(4), ' ') +
                       "Param2 : AB_Types.VARCHAR, ";
                break;
            }
            default: {
                char head[96];
                std::snprintf(head, sizeof head,
                              "22 Sep 2013 %02d:%02d:%02d,%03d [%-6s] %s - [%s] ", hour, minute,
                              second, milli, levels[next(std::size(levels))],
                              users[next(std::size(users))], next(2) ? "JDBJ" : "RUNTIME");
                line = std::string(head) + "     " + messages[next(std::size(messages))];
            }
        }
        const std::uint64_t end = next(10);
        log += line + (end == 0 ? "\r\n" : end == 1 ? "\r" : "\n");
    }
    if (unterminatedEnd) log += "22 Sep 2013 10:00:00,000 [DEBUG ] ALICE - [JDBJ] no end";
    return log;
}

std::string LoadSignature(const std::string& log, unsigned threads, std::size_t jobBytes,
                          ProcessFiling filing = ProcessFiling::AsTheLoadGoes) {
    CSondarDoc doc;
    doc.m_options.analysis.m_threshold = 0.3f;
    doc.m_options.threads = threads;
    doc.m_options.jobBytes = jobBytes;
    doc.m_options.processFiling = filing;
    EXPECT_TRUE(test::LoadText(doc, log, 777));
    EXPECT_EQ(doc.Model().m_format, 1u);
    return test::ModelSignature(doc.Model());
}

TEST(JasLoad, ThreadsBuildTheSameModelAsOneLineAtATime) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const std::string log = AwkwardJasLog(seed, seed % 2 == 0);
        const std::string expected = LoadSignature(log, 1, 1 << 20);
        for (unsigned threads : {2u, 3u, 8u}) {
            for (std::size_t job : {std::size_t{1}, std::size_t{150}, std::size_t{4096}}) {
                for (ProcessFiling filing :
                     {ProcessFiling::AsTheLoadGoes, ProcessFiling::Halves, ProcessFiling::Whole}) {
                    EXPECT_EQ(LoadSignature(log, threads, job, filing), expected)
                        << "seed " << seed << ", threads " << threads << ", job " << job
                        << ", filing " << static_cast<int>(filing);
                }
            }
        }
    }
}

// The texts of a log that repeats a few messages word for word cost a few
// copies of each, not one per line: each reading thread keeps one of each.
TEST(JasLoad, RepeatedMessagesAreStoredOncePerReadingThread) {
    const char* messages[] = {"P4210_W4210A, Event Starts : Row Exit",
                              "Executing ER of P4210 at ER Line = 12",
                              "Object Called: B1389648.F4211BeginDoc"};
    const char* users[] = {"ALICE", "BOB", "CAROL"};
    std::string log;
    for (int i = 0; i < 3000; ++i)
        log += std::string("22 Sep 2013 10:00:00,000 [DEBUG ] ") + users[i % 3 == 0 ? 1 : i % 2] +
               " - [RUNTIME]  " + messages[i % 3] + "\n";
    CSondarDoc doc;
    doc.m_options.threads = 3;  // two reading threads
    doc.m_options.jobBytes = 4096;
    ASSERT_TRUE(test::LoadText(doc, log));
    const CLogModel& model = doc.Model();
    ASSERT_EQ(model.m_entries.size(), 3000u);
    std::map<std::string, std::set<const void*>> storage;
    for (const CLogDetail* e : model.m_entries)
        storage[std::string(e->m_message.view())].insert(e->m_message.id());
    ASSERT_EQ(storage.size(), 3u);
    for (const auto& [message, copies] : storage)
        EXPECT_LE(copies.size(), 2u) << message;
}

// Stops the load at its first report.
class StopAtOnce : public ILoadProgress {
public:
    bool OnProgress(std::uint64_t, std::uint64_t) override { return false; }
};

TEST(JasLoad, AStoppedLoadKeepsWhatItFiledWhole) {
    std::string log;
    for (std::uint64_t seed = 1; seed <= 20; ++seed)
        log += AwkwardJasLog(seed, false);
    LoadOptions options;
    options.threads = 4;
    options.jobBytes = 2048;
    options.progressStep = 64 << 10;
    test::ServeFromMemory(options, log);
    StopAtOnce stop;
    const LoadOutcome part = LoadLog("memory.log", options, &stop);
    ASSERT_EQ(part.result, LoadResult::Stopped);
    const CLogModel& model = *part.model;
    ASSERT_GT(model.m_entries.size(), 0u);
    EXPECT_LT(model.m_entries.size(), 20u * 1500u / 2);  // far from the end
    // Every entry read is filed under its user, at its position, and in its process.
    std::size_t filed = 0;
    for (const auto& [name, user] : model.m_jasUsers) {
        filed += user->m_entries.size();
        for (std::size_t i = 0; i < user->m_entries.size(); ++i)
            EXPECT_EQ(model.OwnerOf(*user->m_entries[i]).position, i);
    }
    EXPECT_EQ(filed, model.m_entries.size());
    ASSERT_EQ(model.m_processes.size(), 1u);
    // The post-pass ran on what was read.
    const CThread& thread = *model.m_processes[0]->m_threads[0];
    EXPECT_EQ(thread.m_end, thread.m_entries.back()->m_timeOfDay);
}

}  // namespace
}  // namespace sondar
