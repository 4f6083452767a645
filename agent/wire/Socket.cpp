/*
 * Connects Unix stream sockets and moves whole frames over them, measuring waits against one
 * absolute deadline. ReadFrame and WriteFrame rest on RecvAll and SendAll, which try the transfer
 * first and turn to WaitFor only when the socket would block. As the deadline is a point in time
 * and not a duration, retries and the parts of a frame share one budget. Raw transfers report an
 * IoResult, which FromIo maps to the FrameResult that callers of the frame functions see.
 */
#include "Socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sondar::agent {

// Rounding up matters: with 0.3 ms left this gives 1, where rounding down would give 0 and end the
// wait early. The time left must fit an int of milliseconds, about 24 days.
int MillisLeft(Deadline deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

namespace {

// Waits for `events` on fd; false past the deadline or on a poll failure.
IoResult WaitFor(int fd, short events, Deadline deadline) {
    for (;;) {
        // Worked out again each round, so that signals interrupting poll cannot stretch the wait.
        const int ms = MillisLeft(deadline);
        if (ms == 0) return IoResult::TimedOut;
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, ms);
        // An error or hang-up on the socket also counts as ready; the caller's next socket call
        // then reports what happened.
        if (n > 0) return IoResult::Ok;
        if (n == 0) return IoResult::TimedOut;
        if (errno != EINTR) return IoResult::Failed;
    }
}

FrameResult FromIo(IoResult r) {
    switch (r) {
        case IoResult::Ok:
            return FrameResult::Ok;
        case IoResult::TimedOut:
            return FrameResult::TimedOut;
        case IoResult::Closed:
            return FrameResult::Closed;
        case IoResult::Failed:
            break;
    }
    return FrameResult::Failed;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Without this check, moving an object onto itself would close its own descriptor.
    if (this != &other) {
        Reset();
        m_fd = other.Release();
    }
    return *this;
}

// The caller now owns the descriptor and has to close it; the -1 keeps the destructor from doing
// so.
int UniqueFd::Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void UniqueFd::Reset() {
    if (m_fd >= 0) close(m_fd);
    // Keeps a second Reset or the destructor from closing a number the system may have given to
    // another file by then.
    m_fd = -1;
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must be shorter than the field, so that a zero byte from the memset is left to end
    // it. On Linux the field has 108 bytes and a path may have 107.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

UniqueFd ConnectUnix(const std::string& path, Deadline deadline, int& error) {
    sockaddr_un address;
    if (!SocketAddress(path, address)) {
        error = ENAMETOOLONG;
        return {};
    }
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) {
        error = errno;
        return {};
    }
    if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    // A full backlog makes a Unix socket answer EAGAIN: wait and try again.
    while (errno == EAGAIN || errno == EINTR || errno == EINPROGRESS) {
        if (errno == EINPROGRESS) {
            if (WaitFor(fd.Get(), POLLOUT, deadline) != IoResult::Ok) {
                error = ETIMEDOUT;
                return {};
            }
            // Being writable only says that the attempt has ended; SO_ERROR tells whether it
            // succeeded.
            int soError = 0;
            socklen_t len = sizeof soError;
            getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &soError, &len);
            if (soError == 0) return fd;
            error = soError;
            return {};
        }
        if (MillisLeft(deadline) == 0) {
            error = ETIMEDOUT;
            return {};
        }
        // Nothing is pending on the socket after EAGAIN, so there is no event to poll for. The
        // pause of one millisecond keeps the loop from spinning while the backlog is full.
        if (errno == EAGAIN) usleep(1000);
        if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
    }
    error = errno;
    return {};
}

IoResult SendAll(int fd, const std::uint8_t* data, std::size_t size, Deadline deadline) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE, where SIGPIPE would by default end the
        // process. MSG_DONTWAIT keeps the call from blocking even on a descriptor in blocking
        // mode.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The deadline is looked at only here, so data the socket accepts at once still goes
            // out after it has passed.
            const IoResult w = WaitFor(fd, POLLOUT, deadline);
            if (w != IoResult::Ok) return w;
            continue;
        }
        return n < 0 && errno == EPIPE ? IoResult::Closed : IoResult::Failed;
    }
    return IoResult::Ok;
}

IoResult RecvAll(int fd, std::uint8_t* data, std::size_t size, Deadline deadline) {
    while (size > 0) {
        const ssize_t n = recv(fd, data, size, MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        // The loop asks for at least one byte, so zero means the peer has closed its end. Bytes
        // received before that stay in `data`, but their number is not reported.
        if (n == 0) return IoResult::Closed;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            const IoResult w = WaitFor(fd, POLLIN, deadline);
            if (w != IoResult::Ok) return w;
            continue;
        }
        return errno == ECONNRESET ? IoResult::Closed : IoResult::Failed;
    }
    return IoResult::Ok;
}

// The kernel supplies these values as they were when the connection was set up, so the peer cannot
// choose them in its messages. On failure `pid` and `uid` stay as they were.
bool PeerCredentials(int fd, pid_t& pid, uid_t& uid) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    pid = cred.pid;
    uid = cred.uid;
    return true;
}

FrameResult ReadFrame(int fd, Deadline deadline, Frame& frame) {
    std::uint8_t header[kHeaderSize];
    if (const IoResult r = RecvAll(fd, header, sizeof header, deadline); r != IoResult::Ok)
        return FromIo(r);
    std::uint32_t bodySize = 0;
    // The size is checked before the resize, so a header cannot make this allocate more than
    // kMaxBody bytes.
    if (DecodeHeader(header, frame, bodySize) != HeaderCheck::Ok) return FrameResult::Malformed;
    frame.body.resize(bodySize);
    // With an empty body this returns Ok without touching the socket. If the header promises 10
    // bytes and the peer closes after 4, the result is Malformed, while a close during the header
    // gives Closed.
    const IoResult r = RecvAll(fd, frame.body.data(), bodySize, deadline);
    // A body cut short is as malformed as a bad header.
    return r == IoResult::Closed ? FrameResult::Malformed : FromIo(r);
}

FrameResult WriteFrame(int fd, const Frame& frame, Deadline deadline) {
    // Header and body share one buffer, so a small frame can leave in a single send.
    const std::vector<std::uint8_t> bytes = Encode(frame);
    return FromIo(SendAll(fd, bytes.data(), bytes.size(), deadline));
}

}  // namespace sondar::agent
