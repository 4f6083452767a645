/*
 * Gives the agent tests scoped surroundings and peers to talk to: a temporary directory,
 * environment variables put back on destruction, a forked simulator, and a Unix socket listener
 * run by the test process itself. Both kinds of peer listen below the runtime directory at a
 * socket named after a pid, so that directory has to be in place before a peer starts. Waits on
 * the simulator poll with a time limit, so one that hangs fails a test instead of blocking the
 * run.
 */
#include "AgentTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "E1Agent.h"

namespace sondar::agenttest {

TempDir::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored in favour of /tmp. mkdtemp overwrites the X's in place, so the
    // finished name is in `pattern`; if it fails, m_path stays empty and the destructor removes
    // nothing.
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/sondar-agent-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!m_path.empty()) {
        // A test may have left a directory its owner cannot enter.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) {
        // The value is copied because the setenv or unsetenv below may invalidate the pointer
        // getenv returned.
        m_previous = old;
        m_hadPrevious = true;
    }
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (m_hadPrevious)
        setenv(m_name.c_str(), m_previous.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

void ScopedRuntimeDir::CreateAgentDir() const {
    mkdir(AgentDir().c_str(), 0700);
    // mkdir's mode is reduced by the umask and has no effect on an existing directory; chmod makes
    // it exactly 0700 in both cases.
    chmod(AgentDir().c_str(), 0700);
}

SimProcess::SimProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(JDE_SIM)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The argument array is complete before the fork, so the child allocates nothing between fork
    // and exec, which matters when other threads exist.
    m_pid = fork();
    if (m_pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execv(JDE_SIM, argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process.
        _exit(127);
    }
}

SimProcess::~SimProcess() {
    // After a timeout m_pid is still set, so the child can be killed and reaped here; after a
    // normal end it is -1 and this is skipped.
    if (m_pid > 0 && Stop() == -1) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool SimProcess::WaitReady() const {
    return WaitUntil([this] {
        char16_t file[kAgentDebugFileUnits] = {};
        std::int32_t tracing = 0;
        return JDEGetSetProcInfo(Pid(), file, nullptr, nullptr, nullptr, kProcInfoReadDebug,
                                 &tracing) == 0;
    });
}

int SimProcess::Stop() {
    if (m_pid <= 0) return -1;
    kill(m_pid, SIGTERM);
    return WaitExit();
}

int SimProcess::WaitExit() {
    if (m_pid <= 0) return -1;
    int status = 0;
    const bool ended = WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; });
    if (!ended) return -1;
    // A reaped pid may be given to another process, so it is forgotten before a later Stop() or
    // the destructor could signal it.
    m_pid = -1;
    // Death by a signal is told apart from an exit status as shells do it: SIGTERM (15) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

FakeEndpoint::FakeEndpoint(const std::string& agentDir, pid_t pid, Serve serve, bool accept)
    : m_path(agentDir + "/" + std::to_string(pid) + ".sock") {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    m_path.copy(address.sun_path, sizeof address.sun_path - 1);
    m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A socket file left at this path would make bind fail.
    unlink(m_path.c_str());
    bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    listen(m_listener, 8);
    // Without the thread, clients can still connect through the listen backlog, but nobody reads
    // or answers.
    if (!accept) return;
    m_thread = std::thread([this, serve] {
        std::vector<std::thread> clients;
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            // The 20 ms limit bounds how long a stop request goes unnoticed.
            if (poll(&p, 1, 20) <= 0) continue;
            const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            clients.emplace_back([this, fd, serve] {
                serve(fd, *this);
                close(fd);
            });
        }
        for (auto& c : clients)
            c.join();
    });
}

FakeEndpoint::~FakeEndpoint() {
    m_stop = true;
    // The thread joins its clients before it ends, so no `serve` call still uses this object or
    // the listener when they go away.
    if (m_thread.joinable()) m_thread.join();
    close(m_listener);
    unlink(m_path.c_str());
}

void ReadRequest(int fd) {
    std::array<std::uint8_t, 256> buffer;
    timeval wait{0, 300'000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    recv(fd, buffer.data(), buffer.size(), 0);
}

void SendBytes(int fd, const std::vector<std::uint8_t>& bytes) {
    // MSG_NOSIGNAL keeps a peer that has already hung up from ending the test process with
    // SIGPIPE.
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

std::vector<std::uint8_t> Reply(agent::Op op, std::vector<std::uint8_t> body, std::int32_t status) {
    agent::Frame f;
    f.op = static_cast<std::uint16_t>(op);
    f.status = status;
    f.body = std::move(body);
    return agent::Encode(f);
}

FakeEndpoint::Serve Replying(std::vector<std::uint8_t> bytes) {
    return [bytes](int fd, const FakeEndpoint&) {
        ReadRequest(fd);
        SendBytes(fd, bytes);
    };
}

std::uint64_t FileSize(const std::string& path) {
    struct stat st;
    // A missing file counts as size 0, so a log can be polled before it exists.
    return stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WaitUntil(const std::function<bool()>& condition, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        // The time is looked at only after the condition has failed, so the condition is tested at
        // least once even with `ms` at 0.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace sondar::agenttest
