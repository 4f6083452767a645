/*
 * Drives CProcessList with process images given by hand and a fake agent that answers from a table
 * and records the calls made to it. Refresh takes the processes, the watched programs, the agent's
 * functions and the selected pids, and returns the rows while the list remembers entries for the
 * next refresh; many checks therefore depend on the order of several refreshes. Other tests cover
 * toggling, the cache functions, and reading /proc, partly from a small copy built in a temporary
 * directory. The fake agent is shared state and is reset before each fixture test.
 */
#include "FakeAgent.h"
#include "TestSupport.h"

#include "process/AgentFunctions.h"
#include "process/ProcessImages.h"
#include "process/ProcessList.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace sondar {
namespace {

using test::FakeAgent;
using test::FakeProcess;

const AgentFunctions kAgent{&test::FakeProcInfo};
// Holds no agent function: Refresh still lists the processes, but nothing can be asked about them.
const AgentFunctions kNoAgent{};

// The program fda.exe is in the list twice, disabled and then enabled under another spelling, to
// check that a disabled entry does not hide a later enabled one.
const std::vector<tagTraceApp> kApps{
    {"activconsole.exe", true}, {"fda.exe", false}, {"FDA.EXE", true}, {"utbrowse.exe", false}};

class ProcessListTest : public ::testing::Test {
protected:
    // The fake agent outlives a single test, so processes and recorded calls of an earlier one
    // must go first. The pid in the directory name keeps test programs running at the same time
    // out of each other's files.
    void SetUp() override {
        FakeAgent::Reset();
        dir =
            std::filesystem::temp_directory_path() / ("sondar-procs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The file has to exist before resize_file can set its length, so it is created and closed
    // empty first.
    std::string FileOf(const std::string& name, std::uintmax_t size) {
        const std::filesystem::path path = dir / name;
        std::ofstream(path).close();
        std::filesystem::resize_file(path, size);  // sparse: no disk is used
        return path.string();
    }

    // Keeps the row order, so comparing the result checks the order as well as the selection of
    // processes.
    std::vector<std::uint32_t> Pids(const std::vector<ProcessRow>& rows) {
        std::vector<std::uint32_t> pids;
        for (const ProcessRow& row : rows)
            pids.push_back(row.m_pid);
        return pids;
    }

    std::filesystem::path dir;
    test::RecordingNotifier notifier;
    CProcessList list;
};

TEST_F(ProcessListTest, ListsEnabledWatchedProgramsWhateverTheCaseInEnumerationOrder) {
    const std::vector<ProcessImage> processes{{0, "activconsole.exe"},  // never listed
                                              {30, "ACTIVCONSOLE.EXE"}, {10, "bash"},
                                              {20, "fda.exe"},       // disabled entry, then enabled
                                              {40, "utbrowse.exe"},  // disabled only
                                              {5, "activconsole.exe"}};
    // Pid 0 is dropped although its name is watched, 10 is not watched, and 40 has only a disabled
    // entry. The remaining 30, 20 and 5 stay in the order given and are not sorted by pid.
    const auto rows = list.Refresh(processes, kApps, kNoAgent, {});
    EXPECT_EQ(Pids(rows), (std::vector<std::uint32_t>{30, 20, 5}));
    EXPECT_EQ(rows[0].m_imageName, "ACTIVCONSOLE.EXE");
    EXPECT_EQ(list.Size(), 3u);
}

TEST_F(ProcessListTest, WithoutTheAgentEveryRowIsUndetermined) {
    // The row is still built, with placeholders: the file is "Undetermined" and the size is the
    // text "-1", so an unknown size cannot be taken for an empty file.
    const auto rows = list.Refresh({{7, "activconsole.exe"}}, kApps, kNoAgent, {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].m_debugFile, "Undetermined");
    EXPECT_FALSE(rows[0].m_tracing);
    EXPECT_EQ(rows[0].m_fileSize, "-1");
    EXPECT_EQ(rows[0].m_user, "");
    EXPECT_EQ(rows[0].m_environment, "");
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(ProcessListTest, AsksTheSignOnOnlyUntilTheUserIsKnown) {
    test::AddFake(7, u"/logs/jde_7.log", u"JDE", u"DV920", true);
    test::AddFake(8, u"/logs/jde_8.log", u"", u"", false);
    FakeAgent::Get().m_processes[8].m_signOnResult = 9;  // ignored, user stays empty
    list.Refresh({{7, "activconsole.exe"}, {8, "fda.exe"}}, kApps, kAgent, {});
    const auto rows = list.Refresh({{7, "activconsole.exe"}, {8, "fda.exe"}}, kApps, kAgent, {});

    using Calls = std::vector<std::pair<std::uint32_t, std::int32_t>>;
    // Each pair is a pid and the request made. Request 1 goes out on every refresh, request 3 only
    // while no user is known. The first refresh makes both for 7 and 8; the second repeats 3 for 8
    // alone, because 7 already has its user.
    EXPECT_EQ(FakeAgent::Get().m_calls,
              (Calls{{7, 1}, {7, 3}, {8, 1}, {8, 3}, {7, 1}, {8, 1}, {8, 3}}));
    EXPECT_EQ(rows[0].m_debugFile, "/logs/jde_7.log");
    EXPECT_EQ(rows[0].m_user, "JDE");
    EXPECT_EQ(rows[0].m_environment, "DV920");
    EXPECT_TRUE(rows[0].m_tracing);
    EXPECT_EQ(rows[1].m_user, "");
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(ProcessListTest, AFailingReadShowsInTheRowAndIsReportedOncePerProcess) {
    test::AddFake(7, u"/logs/jde_7.log", u"JDE", u"DV920", true);
    test::AddFake(8, u"/logs/jde_8.log");
    // The third value is the start time. It stays the same through this test, so each refresh sees
    // the same two processes and may remember what it has reported.
    const std::vector<ProcessImage> processes{{7, "activconsole.exe", 500}, {8, "fda.exe", 600}};
    list.Refresh(processes, kApps, kAgent, {});
    EXPECT_TRUE(list.NewFailures().empty());

    // Tracing is switched off together with the failure, so the row tells whether it was really
    // read: it must still say true while reads fail, and false once one succeeds.
    FakeAgent::Get().m_processes[7].m_readResult = 2;
    FakeAgent::Get().m_processes[7].m_tracing = false;
    FakeAgent::Get().m_processes[8].m_readResult = 77;
    auto rows = list.Refresh(processes, kApps, kAgent, {});
    // Stops the test if the count is wrong, as the next lines index both failures.
    ASSERT_EQ(list.NewFailures().size(), 2u);
    // A known result is described in words, while an unknown one such as 77 is given by its
    // number. Both texts end with the raw result.
    EXPECT_EQ(DescribeFailure(list.NewFailures()[0]),
              "Process 7 (activconsole.exe) cannot be read: no agent answers for it "
              "(JDEGetSetProcInfo returned 2)");
    EXPECT_EQ(DescribeFailure(list.NewFailures()[1]),
              "Process 8 (fda.exe) cannot be read: the agent's error 77 "
              "(JDEGetSetProcInfo returned 77)");
    // The row keeps what the entry knew, and says why it is not fresh.
    EXPECT_EQ(rows[0].m_debugFile, "/logs/jde_7.log");
    EXPECT_TRUE(rows[0].m_tracing);
    EXPECT_EQ(rows[0].m_failure, 2);
    EXPECT_EQ(rows[1].m_failure, 77);
    EXPECT_TRUE(notifier.messages.empty());  // a refresh never asks for a message box

    // Further refreshes show the failure in the row but report nothing new.
    for (int tick = 0; tick < 3; ++tick) {
        rows = list.Refresh(processes, kApps, kAgent, {});
        // NewFailures speaks for the latest refresh alone: it is empty again although the row
        // still carries the failure.
        EXPECT_TRUE(list.NewFailures().empty());
        EXPECT_EQ(rows[0].m_failure, 2);
    }
    // Once the process answers the row is clean; a later failure is news again.
    FakeAgent::Get().m_processes[7].m_readResult = 0;
    rows = list.Refresh(processes, kApps, kAgent, {});
    EXPECT_EQ(rows[0].m_failure, 0);
    EXPECT_FALSE(rows[0].m_tracing);
    FakeAgent::Get().m_processes[7].m_readResult = 5;
    list.Refresh(processes, kApps, kAgent, {});
    ASSERT_EQ(list.NewFailures().size(), 1u);
    EXPECT_EQ(list.NewFailures()[0].m_result, 5);
}

// An entry is identified by pid and start time together. With the same start time, the second
// failure is old news; with 900 in place of 500 it belongs to a new process.
TEST_F(ProcessListTest, APidUsedAgainIsAnotherProcess) {
    test::AddFake(7, u"/logs/jde_7.log", u"JDE", u"DV920");
    FakeAgent::Get().m_processes[7].m_readResult = 2;
    list.Refresh({{7, "activconsole.exe", 500}}, kApps, kAgent, {});
    EXPECT_EQ(list.NewFailures().size(), 1u);
    list.Refresh({{7, "activconsole.exe", 500}}, kApps, kAgent, {});
    EXPECT_TRUE(list.NewFailures().empty());
    // The same pid with another start time: its failure is reported afresh,
    // and the sign-on is asked again instead of taken from the ended one.
    list.Refresh({{7, "fda.exe", 900}}, kApps, kAgent, {});
    EXPECT_EQ(list.NewFailures().size(), 1u);
    EXPECT_EQ(list.Find(7)->m_imageName, "fda.exe");
    FakeAgent::Get().m_processes[7].m_readResult = 0;
    // Forgets the calls of the earlier refreshes, so the check below sees those of the next one
    // only.
    FakeAgent::Get().m_calls.clear();
    list.Refresh({{7, "fda.exe", 900}}, kApps, kAgent, {});
    using Calls = std::vector<std::pair<std::uint32_t, std::int32_t>>;
    EXPECT_EQ(FakeAgent::Get().m_calls, (Calls{{7, 1}, {7, 3}}));
    EXPECT_EQ(list.Find(7)->m_user, "JDE");
}

TEST_F(ProcessListTest, FileSizesAre64BitAndGroupedByThousands) {
    // The last size is above 2147483647, the limit of a signed 32-bit number, and would turn
    // negative if it were held in one.
    const std::pair<std::uintmax_t, const char*> cases[] = {{0, "0"},
                                                            {999, "999"},
                                                            {1000, "1,000"},
                                                            {1234567, "1,234,567"},
                                                            {3000000000u, "3,000,000,000"}};
    std::vector<ProcessImage> processes;
    for (std::uint32_t i = 0; i < std::size(cases); ++i) {
        const std::string path = FileOf("jde_" + std::to_string(i) + ".log", cases[i].first);
        // Widens the path one char at a time, which is correct for ASCII only; a temporary
        // directory with other characters in its name would need a real conversion.
        test::AddFake(100 + i, std::u16string(path.begin(), path.end()));
        processes.push_back({100 + i, "activconsole.exe"});
    }
    // Missing, a directory, a device: -1, and the device is never opened.
    const std::string folder = dir.string();
    test::AddFake(200, u"/no/such/dir/jde.log");
    test::AddFake(201, std::u16string(folder.begin(), folder.end()));
    test::AddFake(202, u"/dev/null");
    for (std::uint32_t pid : {200u, 201u, 202u})
        processes.push_back({pid, "activconsole.exe"});

    const auto rows = list.Refresh(processes, kApps, kAgent, {});
    // Rows come in the order the processes were added: the five sized files first, then the three
    // paths without a usable size. The loops below rely on that split.
    ASSERT_EQ(rows.size(), std::size(cases) + 3);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(rows[i].m_fileSize, cases[i].second) << cases[i].first;
    for (std::size_t i = std::size(cases); i < rows.size(); ++i)
        EXPECT_EQ(rows[i].m_fileSize, "-1") << rows[i].m_debugFile;
}

// The sign is not counted as a digit when grouping, and six digits get one comma and no leading
// one.
TEST_F(ProcessListTest, GroupThousandsKeepsTheSign) {
    EXPECT_EQ(GroupThousands(-1), "-1");
    EXPECT_EQ(GroupThousands(-1234), "-1,234");
    EXPECT_EQ(GroupThousands(100000), "100,000");
}

TEST_F(ProcessListTest, SelectionFollowsTheProcessAndEndedProcessesLoseTheirEntry) {
    list.Refresh({{1, "fda.exe"}, {2, "fda.exe"}, {3, "fda.exe"}}, kApps, kNoAgent, {});
    // Pid 2 has ended and 99 was never listed; both are in the selection and are simply ignored.
    // The rows follow the new enumeration, 3 before 1, and the entry of 2 is removed.
    const auto rows =
        list.Refresh({{3, "fda.exe"}, {1, "fda.exe"}}, kApps, kNoAgent, {1, 2, 3, 99});
    EXPECT_EQ(Pids(rows), (std::vector<std::uint32_t>{3, 1}));
    EXPECT_TRUE(rows[0].m_selected);
    EXPECT_TRUE(rows[1].m_selected);
    EXPECT_EQ(list.Find(2), nullptr);
    EXPECT_EQ(list.Size(), 2u);
    // A selection is only that of the refresh it came with.
    EXPECT_FALSE(list.Refresh({{3, "fda.exe"}}, kApps, kNoAgent, {})[0].m_selected);
}

// The result has three outcomes: tracing is now on, tracing is now off, or the call failed.
// Comparing with optional<bool>(false) keeps "off" apart from the empty value, which stands for
// failure.
TEST_F(ProcessListTest, TogglingReportsTheNewStateOrTheError) {
    test::AddFake(7, u"/logs/jde_7.log");
    EXPECT_EQ(ToggleTracing(&test::FakeProcInfo, 7, notifier), std::optional<bool>(true));
    EXPECT_EQ(ToggleTracing(&test::FakeProcInfo, 7, notifier), std::optional<bool>(false));
    FakeAgent::Get().m_processes[7].m_toggleResult = 4;
    EXPECT_EQ(ToggleTracing(&test::FakeProcInfo, 7, notifier), std::nullopt);
    // Comparing the whole list also shows that the two successful toggles sent no message. The
    // message carries the number and the detail its meaning.
    EXPECT_EQ(notifier.messages, std::vector<std::string>{"Error JDEGetSetProcInfo returned: 4"});
    EXPECT_EQ(notifier.details,
              std::vector<std::string>{"another process or user answered for it"});
}

TEST_F(ProcessListTest, ClearCachesAndTheCacheProbe) {
    test::AddFake(7, u"/logs/jde_7.log");
    FakeAgent::Get().m_processes[7].m_hasCache = true;
    EXPECT_TRUE(ClearCaches(&test::FakeClearCache, 7, notifier));
    // The fake knows no process 8, so the call fails with 5 and the notifier gets the number and
    // its explanation.
    EXPECT_FALSE(ClearCaches(&test::FakeClearCache, 8, notifier));
    EXPECT_EQ(notifier.messages, std::vector<std::string>{"Error JDEClearCache returned: 5"});
    EXPECT_EQ(notifier.details, std::vector<std::string>{"it did not answer in time"});
    // The handle is text in hexadecimal, accepted with or without 0x and in either case. Changing
    // its last digit, or asking another process, must find nothing.
    EXPECT_TRUE(CacheExists(&test::FakeCacheFetch, 7, "7f00abcd"));
    EXPECT_TRUE(CacheExists(&test::FakeCacheFetch, 7, "0x7F00ABCD"));
    EXPECT_FALSE(CacheExists(&test::FakeCacheFetch, 7, "7f00abce"));
    EXPECT_FALSE(CacheExists(&test::FakeCacheFetch, 8, "7f00abcd"));
    // Over 64 bits: refused, not wrapped round to the live handle.
    EXPECT_FALSE(CacheExists(&test::FakeCacheFetch, 7, "1000000007f00abcd"));
}

// The first argument up to its zero byte is cut after the last slash or backslash, so Windows
// paths work too. If nothing remains, as with an empty command line or "/usr/bin/", the name comes
// from comm without its newline.
TEST(ProcessImagesTest, ImageNameIsTheBaseNameOfArgvZeroElseComm) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero bytes inside the literals; a plain C string would end at the
    // first one and the arguments after it would be lost.
    const std::tuple<std::string_view, std::string_view, const char*> cases[] = {
        {"C:\\JDE\\system\\bin32\\activconsole.exe\0-x\0"sv, "wine", "activconsole.exe"},
        {"/usr/bin/jde-sim\0--name\0"sv, "jde-sim", "jde-sim"},
        {"Z:/opt/e1/fda.exe\0"sv, "", "fda.exe"},
        {"kworker\0"sv, "kworker/0:1\n", "kworker"},
        {""sv, "kthreadd\n", "kthreadd"},
        {"/usr/bin/\0"sv, "odd", "odd"},
    };
    for (const auto& [cmdline, comm, expected] : cases)
        EXPECT_EQ(ImageNameOf(cmdline, comm), expected) << cmdline;
}

TEST(ProcessImagesTest, ListsThisProcessAmongAllOfProc) {
    const auto processes = ListProcesses();
    // The expected name is taken from the running binary, so the test holds as long as the program
    // is started under its own file name.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    const auto it = std::find_if(processes.begin(), processes.end(), [](const ProcessImage& p) {
        return p.m_pid == std::uint32_t(::getpid());
    });
    // Must stop the test here, since the next line dereferences the iterator.
    ASSERT_NE(it, processes.end());
    EXPECT_EQ(it->m_imageName, self);
    EXPECT_TRUE(ListProcesses("/no/such/proc").empty());
}

TEST(ProcessImagesTest, UsersAndStartTimeFromProc) {
    using namespace std::string_view_literals;
    using Users = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
    // The first two numbers of the Uid line are the real and the effective user, here 1000 and
    // 1001. The others are not returned, but a line with fewer than two gives nothing.
    EXPECT_EQ(UsersOf("Name:\tbash\nUmask:\t0022\nUid:\t1000\t1001\t1000\t1000\nGid:\t5\n"),
              (Users{{1000u, 1001u}}));
    EXPECT_EQ(UsersOf("Uid:\t0\t0\t0\t0"), (Users{{0u, 0u}}));
    EXPECT_EQ(UsersOf("Name:\tx\nGid:\t5\t5\n"), std::nullopt);
    EXPECT_EQ(UsersOf("Uid:\t1000\n"), std::nullopt);
    EXPECT_EQ(UsersOf(""), std::nullopt);

    // The command may hold blanks and parentheses; field 22 follows the last ')'.
    EXPECT_EQ(StartTimeOf("4242 (jde sim (x)) S 1 4242 4242 0 -1 4194560 107 0 0 0 1 2 0 0 20 0 "
                          "1 0 987654 12345 678"),
              987654u);
    // A line too short for the field, or one without a command in parentheses, gives 0 instead of
    // an error.
    EXPECT_EQ(StartTimeOf("4242 (short) S 1 2 3"), 0u);
    EXPECT_EQ(StartTimeOf("garbage"), 0u);
    EXPECT_EQ(StateOf("4242 (jde sim (x)) Z 1 4242"), 'Z');
    EXPECT_EQ(StateOf("7 (a) R"), 'R');
    // With nothing after the command there is no state letter, and the result is 0.
    EXPECT_EQ(StateOf("7 (a)"), 0);
}

// A /proc of our own: two processes of the user, one of another user, one
// whose status cannot be read.
TEST_F(ProcessListTest, OnlyTheUsersProcessesAreListed) {
    // Writes the three files read for a process. Passing no uid leaves the status file out. In
    // stat, the start time is placed as the twentieth value after the closing parenthesis, which
    // makes it field 22.
    const auto process = [this](const char* pid, const char* cmdline, const char* uid,
                                const char* start) {
        const std::filesystem::path at = dir / "proc" / pid;
        std::filesystem::create_directories(at);
        std::ofstream(at / "cmdline") << cmdline;
        if (uid) std::ofstream(at / "status") << "Name:\tx\nUid:\t" << uid << "\nGid:\t1\n";
        std::ofstream(at / "stat")
            << pid << " (x) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 " << start << " 1 2";
    };
    process("101", "activconsole.exe", "1000\t1000\t1000\t1000", "5000");
    process("102", "activconsole.exe", "0\t0\t0\t0", "5001");  // root's
    process("103", "fda.exe", "1000\t0\t1000\t1000", "5002");  // set-user: effective root
    process("104", "fda.exe", nullptr, "5003");                // no status
    process("105", "C:\\e1\\FDA.EXE", "1000\t1000\t1000\t1000", "5004");
    process("self", "", "1000\t1000\t1000\t1000", "1");
    const std::string root = (dir / "proc").string();

    std::vector<ProcessImage> listed = ListProcesses(root, 1000);
    // A directory is read in no particular order, so the result is sorted before it is checked by
    // position.
    std::sort(listed.begin(), listed.end(),
              [](const ProcessImage& a, const ProcessImage& b) { return a.m_pid < b.m_pid; });
    // Only 101 and 105 remain: 102 belongs to root, 103 has 1000 as its real user but 0 as its
    // effective one, 104 has no readable owner, and "self" is not a pid.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].m_pid, 101u);
    EXPECT_EQ(listed[0].m_startTime, 5000u);
    EXPECT_EQ(listed[1].m_pid, 105u);
    EXPECT_EQ(listed[1].m_imageName, "FDA.EXE");
    // The filter is given the base name cut from the command line, with its case unchanged, so it
    // matches 105 although that was started by a full path.
    const auto onlyFda = [](const std::string& image) { return image == "FDA.EXE"; };
    listed = ListProcesses(root, 1000, onlyFda);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].m_pid, 105u);
    // Without a user the owner of "self" is the one.
    EXPECT_EQ(ListProcesses(root).size(), 2u);
    // Asking for root finds 102 alone. Process 103 is left out here as well, because both its real
    // and effective users must match.
    EXPECT_EQ(ListProcesses(root, 0).size(), 1u);
    // Without "self" there is no user to go by, and the list is then empty rather than holding the
    // processes of everyone.
    std::filesystem::remove_all(dir / "proc" / "self");
    EXPECT_TRUE(ListProcesses(root).empty());

    // Running: listed and not a zombie.
    EXPECT_TRUE(IsProcessRunning(101, root));
    EXPECT_FALSE(IsProcessRunning(106, root));
    EXPECT_FALSE(IsProcessRunning(0, root));
    // Overwrites the stat file with state Z. The temporary stream is closed at the end of the
    // statement, so the next line reads the new content.
    std::ofstream(dir / "proc" / "101" / "stat") << "101 (x) Z 1 1 1";
    EXPECT_FALSE(IsProcessRunning(101, root));
    EXPECT_TRUE(IsProcessRunning(std::uint32_t(::getpid())));
}

TEST(AgentTextTest, Utf16BecomesUtf8WithinTheBuffer) {
    // The face lies beyond 16 bits and takes two units in UTF-16 but one four-byte sequence in
    // UTF-8. std::size counts the terminating zero too, and that zero must not appear in the
    // result.
    const char16_t path[] = u"/home/j\u00f6rg/\U0001F600.log";
    EXPECT_EQ(Utf16ToUtf8(path, std::size(path)), "/home/j\xc3\xb6rg/\xf0\x9f\x98\x80.log");
    const char16_t full[3] = {u'a', u'b', u'c'};  // no terminating zero: the size ends it
    EXPECT_EQ(Utf16ToUtf8(full, 3), "abc");
    // A high surrogate must be followed by a low one. Here an x follows, so the surrogate becomes
    // U+FFFD, the bytes ef bf bd, and the x is kept rather than swallowed as its second half.
    const char16_t lone[] = {0xD800, u'x', 0};
    EXPECT_EQ(Utf16ToUtf8(lone, 3), "\xef\xbf\xbdx");
}

}  // namespace
}  // namespace sondar
