// Where the agent and the simulator meet without XDG_RUNTIME_DIR: a directory
// below the user's home, which no other user can create first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "AgentTestSupport.h"
#include "E1Agent.h"
#include "RuntimeDir.h"

namespace sondar::agenttest {
namespace {

std::int32_t ReadDebug(std::uint32_t pid) {
    char16_t file[kAgentDebugFileUnits] = {};
    std::int32_t tracing = 0;
    return JDEGetSetProcInfo(pid, file, nullptr, nullptr, nullptr, kProcInfoReadDebug, &tracing);
}

int Mode(const std::string& path) {
    struct stat st;
    // lstat reports a symlink itself rather than its target. The mask drops the file type but
    // keeps the setuid, setgid and sticky bits; -1 means there is nothing at the path.
    return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

TEST(RuntimeDirTest, FallsBackBelowTheHomeWhenXdgRuntimeDirIsNotTheUsersDirectory) {
    const TempDir dir;
    const std::string home = dir.File("home");
    const std::string runtime = dir.File("run");
    mkdir(home.c_str(), 0700);
    mkdir(runtime.c_str(), 0700);
    close(open(dir.File("file").c_str(), O_CREAT | O_WRONLY, 0600));
    symlink(runtime.c_str(), dir.File("link").c_str());
    // The test does not create this directory; only the returned path is compared.
    const std::string fallback = home + "/.cache/sondar-agent";
    struct Case {
        const char* name;
        std::string xdg;  // "-" for unset
        std::string home;
        std::string expected;
    };
    const Case cases[] = {
        {"own directory", runtime, home, runtime + "/sondar-agent"},
        {"unset", "-", home, fallback},
        {"empty", "", home, fallback},
        {"relative", "run", home, fallback},
        {"a file", dir.File("file"), home, fallback},
        {"a symlink to a directory", dir.File("link"), home, fallback},
        {"missing", dir.File("gone"), home, fallback},
        {"home with a trailing slash", "-", home + "/", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are put back at the end of each round, so no case sees the values of the
        // one before.
        const ScopedEnv xdg("XDG_RUNTIME_DIR", c.xdg == "-" ? nullptr : c.xdg.c_str());
        const ScopedEnv homeEnv("HOME", c.home.c_str());
        EXPECT_EQ(agent::RuntimeDirPath(), c.expected);
    }

    // Without a usable $HOME the account's home counts.
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr);
    for (const char* badHome : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        const ScopedEnv homeEnv("HOME", badHome);
        EXPECT_EQ(agent::RuntimeDirPath(), std::string(account->pw_dir) + "/.cache/sondar-agent");
    }
}

class HomeFallbackTest : public testing::Test {
protected:
    // The order of these members matters: the paths are built from m_dir and HOME from m_home.
    // Destruction runs in reverse, so the environment is restored before the directory is removed.
    // A simulator inherits both variables when it is forked.
    TempDir m_dir;
    std::string m_home = m_dir.File("home");
    std::string m_agentDir = m_home + "/.cache/sondar-agent";
    ScopedEnv m_xdg{"XDG_RUNTIME_DIR", nullptr};
    ScopedEnv m_homeEnv{"HOME", m_home.c_str()};
    std::vector<std::string> m_args{"--log", m_dir.File("jde.log"), "--rate", "50"};

    void SetUp() override { ASSERT_EQ(mkdir(m_home.c_str(), 0700), 0); }
};

TEST_F(HomeFallbackTest, SimulatorCreatesItPrivateAndTheAgentFindsIt) {
    // Only the home exists at this point, so the simulator has to make .cache as well as the
    // directory inside it.
    SimProcess sim(m_args);
    ASSERT_TRUE(sim.WaitReady());
    EXPECT_EQ(Mode(m_home + "/.cache"), 0700);
    EXPECT_EQ(Mode(m_agentDir), 0700);
    EXPECT_EQ(access((m_agentDir + "/" + std::to_string(sim.Pid()) + ".sock").c_str(), F_OK), 0);
    EXPECT_EQ(ReadDebug(sim.Pid()), 0);
    EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(HomeFallbackTest, AnUnsafeDirectoryThereIsRefusedByBothSides) {
    ASSERT_EQ(mkdir((m_home + "/.cache").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(m_agentDir.c_str(), 0700), 0);
    // A strict umask could have reduced the mode given to mkdir, for example 077 to 0700, so the
    // open mode is set with chmod.
    ASSERT_EQ(chmod(m_agentDir.c_str(), 0755), 0);
    SimProcess sim(m_args);
    // Kept now because WaitExit() forgets the pid once the child is reaped.
    const std::uint32_t pid = sim.Pid();
    // No signal is sent: the simulator has to give up by itself, and with its own status 1.
    EXPECT_EQ(sim.WaitExit(), 1) << "the simulator must not serve from an open directory";
    // The simulator has ended by now, yet the answer must be about the directory and not about a
    // missing endpoint.
    EXPECT_EQ(ReadDebug(pid), kAgentUnsafeDir);
    EXPECT_EQ(Mode(m_agentDir), 0755) << "nothing is repaired behind the user's back";
}

}  // namespace
}  // namespace sondar::agenttest
