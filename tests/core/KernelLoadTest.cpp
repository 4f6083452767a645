#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "ModelSignature.h"
#include "TestSupport.h"

namespace sondar {
namespace {

// Messages of every kind the filing looks at.
const char* const kMessages[] = {
    "Entering JDB_Fetch",
    "SELECT * FROM PRODDTA.F4211 WHERE SDDOCO = 1",
    "Exiting DBPerformRequest",
    "Calling Business function F4211FSEditLine from Level 1 for JDE. (BSFNLevel = 1)",
    "Return value is 1 for F4211FSEditLine. (BSFNLevel = 1)",
    "IN->[  1] szSystemCode [09E]",
    "RT: >>>Beginning ER:\tRow Exit\tForm: P4210_W4210A\t",
    "Entering jdeCacheInit Name:[OrderCache]",
    "Created new cache hCache:[0x0A] ",
    "hCache:[0x0A] Nm:[OrderCache_1] INIT",
    "ERROR INFO JDEERR - ID= 0",
    "JDB9900401 Failed",
};

// A deterministic log full of the awkward cases: CR LF and lone CR ends, lines
// longer than 8,192 bytes, zero bytes, lines without a time, UBE lines, a line
// that moves the message column, tabs in the header, and maybe an unterminated
// last line.
std::string AwkwardLog(std::uint64_t seed, bool unterminatedEnd) {
    test::XorShift random(seed);
    const auto next = [&](std::uint64_t n) { return random.Below(n); };
    std::string log = test::KHeaderLine();
    std::uint64_t micros = 9ULL * 3600 * 1'000'000;
    for (int i = 0; i < 900; ++i) {
        micros += next(5) == 0 ? 1'500'000 : next(400'000);
        const std::string time = test::ClockText(micros);
        const unsigned pid = 100 + static_cast<unsigned>(next(3));
        const unsigned tid = static_cast<unsigned>(next(2));
        std::string line;
        switch (next(40)) {
            case 0:
                line = std::string(9000 + next(9000), 'x');
                break;
            case 1:
                line = "continuation without a header";
                break;
            case 2:
                line = "--UBE--[" + std::to_string(next(10)) + "]-- Section";
                break;
            case 3:
                line = std::string("Jan 05 ") + time + " - 1/2 T\t - moved column";
                break;
            case 4:
                line = std::string("Jan 05 ") + time + " ** 7/8 short style";
                break;
            case 5:
                line = std::string("Jan 05 ") + time + " - 1/2 T\tab" + '\0' + "cd";
                break;
            case 7: {
                // Tabs in the header, before the thread column or as its end.
                const char* headers[] = {" -\t1/2\tT\t", " - 1/2\tT\t", " - 1/2 \tT x\t",
                                         "\t- 1/2 T\t",  " - 1/2 \t\t", " - 1/2 T"};
                line = std::string("Jan\t05 ") + time + headers[next(std::size(headers))] +
                       kMessages[next(std::size(kMessages))];
                if (next(2) == 0) line[3] = ' ';
                break;
            }
            case 6: {
                // Dates an entry keeps in its extra record, on any kind of line.
                const char* dates[] = {"Jan 300 ", "Jan -129 ", "ebM 05 ", "Dec 99 "};
                line = dates[next(std::size(dates))] +
                       test::KLine(time, pid, tid, kMessages[next(std::size(kMessages))]).substr(7);
                line.pop_back();
                break;
            }
            default:
                line = test::KLine(time, pid, tid, kMessages[next(std::size(kMessages))]);
                line.pop_back();
        }
        const std::uint64_t end = next(10);
        log += line + (end == 0 ? "\r\n" : end == 1 ? "\r" : "\n");
    }
    if (unterminatedEnd) log += "Jan 05 10:00:00 - 1/2 T\tlast line without an end";
    return log;
}

constexpr ProcessFiling kFilings[] = {ProcessFiling::AsTheLoadGoes, ProcessFiling::Halves,
                                      ProcessFiling::Whole};

std::string LoadSignature(const std::string& log, unsigned threads, std::size_t jobBytes,
                          std::uint32_t pidFilter = 0,
                          ProcessFiling filing = ProcessFiling::AsTheLoadGoes) {
    CSondarDoc doc;
    doc.m_options.threads = threads;
    doc.m_options.jobBytes = jobBytes;
    doc.m_options.pidFilter = pidFilter;
    doc.m_options.processFiling = filing;
    EXPECT_TRUE(test::LoadText(doc, log, 777));
    return test::ModelSignature(doc.Model());
}

TEST(KernelLoad, ThreadsBuildTheSameModelAsOneLineAtATime) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const std::string log = AwkwardLog(seed, seed % 2 == 0);
        const std::string expected = LoadSignature(log, 1, 1 << 20);
        for (unsigned threads : {2u, 3u, 8u}) {
            for (std::size_t job :
                 {std::size_t{1}, std::size_t{97}, std::size_t{4096}, std::size_t{1} << 20}) {
                for (ProcessFiling filing : kFilings) {
                    EXPECT_EQ(LoadSignature(log, threads, job, 0, filing), expected)
                        << "seed " << seed << ", threads " << threads << ", job " << job
                        << ", filing " << static_cast<int>(filing);
                }
            }
        }
    }
}

// Thousands of processes, each coming back after the others: the threaded
// filing lets the lanes of idle processes go and makes them again, with their
// gaps, calls and statements filed as a line-by-line read files them.
TEST(KernelLoad, ManyProcessesGiveTheSameModelThreaded) {
    std::string log = test::KHeaderLine();
    std::uint64_t micros = 9ULL * 3600 * 1'000'000;
    for (unsigned round = 0; round < 4; ++round) {
        for (unsigned p = 0; p < 3000; ++p) {
            micros += (p % 7 == round) ? 1'500'000 : 37;
            log += test::KLine(test::ClockText(micros), 1000 + p, p % 3,
                               kMessages[(p + round) % std::size(kMessages)]);
        }
    }
    const std::string expected = LoadSignature(log, 1, 1 << 20);
    for (unsigned threads : {3u, 8u}) {
        for (std::size_t job : {std::size_t{4096}, std::size_t{1} << 20}) {
            for (ProcessFiling filing : kFilings) {
                // The signatures are long: a difference is shown from where it starts.
                const std::string got = LoadSignature(log, threads, job, 0, filing);
                const auto at =
                    std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
                const std::size_t from = static_cast<std::size_t>(at.first - got.begin());
                EXPECT_TRUE(got == expected)
                    << "threads " << threads << ", job " << job << ", filing "
                    << static_cast<int>(filing) << ", from byte " << from << ":\n"
                    << got.substr(from, 200) << "\ninstead of\n"
                    << expected.substr(from, 200);
            }
        }
    }
}

// More one-line processes than the filer keeps lanes for at once: the reader
// waits for lanes to go and the filing threads take many at a time, with the
// same model as a line-by-line read.
TEST(KernelLoad, TensOfThousandsOfProcessesGiveTheSameModelThreaded) {
    std::string log = test::KHeaderLine();
    std::uint64_t micros = 9ULL * 3600 * 1'000'000;
    for (unsigned round = 0; round < 2; ++round) {
        for (unsigned p = 0; p < 20000; ++p) {
            micros += 11;
            log += test::KLine(test::ClockText(micros), 100000 + p, 1 + round,
                               kMessages[(p + round) % std::size(kMessages)]);
        }
    }
    const std::string expected = LoadSignature(log, 1, 1 << 20);
    for (unsigned threads : {2u, 8u}) {
        EXPECT_TRUE(LoadSignature(log, threads, 64 << 10) == expected) << "threads " << threads;
    }
}

// Dates the entry cannot hold itself are kept whole, by either load, next to
// the usual ones and to lines that carry an extra record of their own.
TEST(KernelLoad, OddDatesAreKeptAsWritten) {
    struct Case {
        const char* date;
        std::int32_t day;
        const char* month;
    };
    const Case cases[] = {
        {"Jan 05", 5, "Jan"},
        {"Dec 99", 99, "Dec"},
        {"Jan 127", 127, "Jan"},
        {"Jan 128", 128, "Jan"},
        {"Jan -128", -128, "Jan"},
        {"Jan -129", -129, "Jan"},
        {"Feb 300", 300, "Feb"},
        {"Mar -2147483648", -2147483647 - 1, "Mar"},
        {"ebM 05", 5, "ebM"},
        {"an 5x", 5, "an"},
        {"March 05", 5, "MONTH"},
        {"JanFebMarAprMayJunJulAugSepOctNovDec 07", 7, "JanFebMarAprMayJunJulAugSepOctNovDec"},
    };
    std::string log = test::KHeaderLine();
    for (const Case& c : cases) {
        for (const char* msg : {"Entering JDB_Fetch", "SELECT * FROM PRODDTA.F4211 WHERE 1"})
            log += std::string(c.date) + " 09:00:01.000002 - 1200/3400 WRK:Main\t" + msg + "\n";
    }
    for (unsigned threads : {1u, 3u}) {
        CSondarDoc doc;
        doc.m_options.threads = threads;
        doc.m_options.jobBytes = 150;
        ASSERT_TRUE(test::LoadText(doc, log, 777));
        const auto& entries = doc.Model().m_entries;
        ASSERT_EQ(entries.size(), 1 + 2 * std::size(cases));
        for (std::size_t i = 0; i < 2 * std::size(cases); ++i) {
            const Case& c = cases[i / 2];
            const CLogDetail* e = entries[i + 1];
            EXPECT_EQ(e->Day(), c.day) << c.date << ", threads " << threads;
            EXPECT_EQ(e->Month().view(), c.month) << c.date << ", threads " << threads;
            EXPECT_EQ(e->SqlTable(), i % 2 == 1 ? "PRODDTA.F4211" : "") << c.date;
        }
        EXPECT_EQ(test::ModelSignature(doc.Model()), LoadSignature(log, 1, 1 << 20));
    }
}

TEST(KernelLoad, ProcessFilterGivesTheSameModelToo) {
    const std::string log = AwkwardLog(9, true);
    EXPECT_EQ(LoadSignature(log, 4, 200, 101), LoadSignature(log, 1, 1 << 20, 101));
}

TEST(KernelLoad, ALogOfOneHugeLine) {
    // No line end anywhere: whole 8,192-byte lines, the rest dropped.
    const std::string log = test::KHeaderLine() + std::string(3 * 8192 + 100, 'y');
    EXPECT_EQ(LoadSignature(log, 3, 5000), LoadSignature(log, 1, 1 << 20));
}

}  // namespace
}  // namespace sondar

namespace sondar {
namespace {

TEST(KernelLoad, CallDurationsLandAsInALineByLineRead) {
    using test::KLine;
    // One process, two threads: thread 1's return closes both open calls in the
    // process' analysis; thread 2's own return closes its call again later.
    const std::string log =
        test::KHeaderLine(1200, 1) +
        KLine("10:00:00.000000", 1200, 1, "Calling Business function B1 from X (BSFNLevel = 1)") +
        KLine("10:00:01.000000", 1200, 2, "Calling Business function B1 from X (BSFNLevel = 1)") +
        KLine("10:00:02.000000", 1200, 1, "Return value is 0 for B1. (BSFNLevel = 1)") +
        KLine("10:00:05.000000", 1200, 2, "Return value is 0 for B1. (BSFNLevel = 1)");
    for (unsigned threads : {1u, 3u}) {
        for (ProcessFiling filing : kFilings) {
            SCOPED_TRACE(static_cast<int>(filing));
            CSondarDoc doc;
            doc.m_options.threads = threads;
            doc.m_options.jobBytes = 1;  // a job per line
            doc.m_options.processFiling = filing;
            ASSERT_TRUE(test::LoadText(doc, log));
            // Thread 1's call: closed at 10:00:02 by both analyses.
            EXPECT_FLOAT_EQ(doc.Model().m_entries[1]->m_duration, 2.0f) << threads;
            // Thread 2's call: the process closed it at 10:00:02 (1 s); its own thread at 10:00:05.
            EXPECT_FLOAT_EQ(doc.Model().m_entries[2]->m_duration, 4.0f) << threads;
            const auto& process = *doc.Model().m_processes[0];
            EXPECT_EQ(process.m_bsfnAnalysis->m_longCalls.size(), 1u)
                << threads;  // 2 s; 1 s is not long
            EXPECT_EQ(process.m_threads[1]->m_bsfnAnalysis->m_longCalls.size(), 1u) << threads;
        }
    }
}

}  // namespace
}  // namespace sondar
