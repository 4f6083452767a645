#pragma once
// Helpers of the agent tests: temporary directories, a private runtime
// directory, a jde-sim child that is always killed and reaped, and a fake
// endpoint served from the test process.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Protocol.h"

namespace sondar::agenttest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Sets (or, with null, unsets) an environment variable for its lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_previous;
    bool m_hadPrevious = false;
};

// Points XDG_RUNTIME_DIR at a fresh directory for its lifetime.
class ScopedRuntimeDir {
public:
    ScopedRuntimeDir() = default;
    // The agent's directory inside it (not created).
    std::string AgentDir() const { return m_dir.Path() + "/sondar-agent"; }
    // Creates AgentDir() with mode 0700.
    void CreateAgentDir() const;

private:
    TempDir m_dir;
    ScopedEnv m_env{"XDG_RUNTIME_DIR", m_dir.Path().c_str()};
};

// jde-sim started with `args`; SIGTERM then SIGKILL and reaped on destruction.
class SimProcess {
public:
    explicit SimProcess(const std::vector<std::string>& args);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    std::uint32_t Pid() const { return static_cast<std::uint32_t>(m_pid); }
    // True once the agent reaches it (within 5 s).
    bool WaitReady() const;
    // SIGTERM, then waits; the exit status, or -1 when it did not end in 5 s.
    int Stop();
    // Waits for it to end by itself; the exit status, or -1 when it did not end in 5 s.
    int WaitExit();

private:
    pid_t m_pid = -1;
};

// Listens at <agent dir>/<pid>.sock in this process and hands every
// connection to `serve` on its own thread; `serve` should return soon after
// Stopping() turns true.
class FakeEndpoint {
public:
    using Serve = std::function<void(int fd, const FakeEndpoint& self)>;
    FakeEndpoint(const std::string& agentDir, pid_t pid, Serve serve, bool accept = true);
    ~FakeEndpoint();
    FakeEndpoint(const FakeEndpoint&) = delete;
    FakeEndpoint& operator=(const FakeEndpoint&) = delete;
    bool Stopping() const { return m_stop; }

private:
    std::string m_path;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Reads the request (or gives up after 300 ms) so a reply is not refused unread.
void ReadRequest(int fd);
void SendBytes(int fd, const std::vector<std::uint8_t>& bytes);
// A whole reply frame for `op`.
std::vector<std::uint8_t> Reply(agent::Op op, std::vector<std::uint8_t> body,
                                std::int32_t status = 0);
// Answers every request with `bytes`.
FakeEndpoint::Serve Replying(std::vector<std::uint8_t> bytes);

std::uint64_t FileSize(const std::string& path);
std::string ReadFile(const std::string& path);
// Polls `condition` every 20 ms for at most `ms`.
bool WaitUntil(const std::function<bool()>& condition, int ms = 5000);

}  // namespace sondar::agenttest
