#pragma once
// Unix stream sockets with a deadline on every wait, so no call of the agent
// or the simulator can hang on a peer that does not answer.

#include <sys/types.h>
#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Protocol.h"

namespace sondar::agent {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

// Milliseconds left until the deadline, rounded up; 0 once it has passed.
int MillisLeft(Deadline deadline);

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int Release();
    void Reset();

private:
    int m_fd = -1;
};

enum class IoResult { Ok, TimedOut, Closed, Failed };

// Fills `address` for `path`; false when the path does not fit a socket address.
bool SocketAddress(const std::string& path, sockaddr_un& address);

// A non-blocking, close-on-exec stream socket connected to `path`. On failure
// the socket is invalid and `error` holds errno (ETIMEDOUT past the deadline).
UniqueFd ConnectUnix(const std::string& path, Deadline deadline, int& error);

IoResult SendAll(int fd, const std::uint8_t* data, std::size_t size, Deadline deadline);
IoResult RecvAll(int fd, std::uint8_t* data, std::size_t size, Deadline deadline);

// The process and user at the other end of a connected socket.
bool PeerCredentials(int fd, pid_t& pid, uid_t& uid);

enum class FrameResult { Ok, TimedOut, Closed, Failed, Malformed };
FrameResult ReadFrame(int fd, Deadline deadline, Frame& frame);
FrameResult WriteFrame(int fd, const Frame& frame, Deadline deadline);

}  // namespace sondar::agent
