#include "Endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "RuntimeDir.h"

namespace sondar::jdesim {

using namespace sondar::agent;

namespace {

// A client gets this long to send its request and take the reply.
constexpr auto kServeTimeout = std::chrono::milliseconds(1000);

}  // namespace

std::unique_ptr<Endpoint> Endpoint::Open(SimState& state, std::string& error) {
    const std::string dir = RuntimeDirPath();
    if (!EnsureRuntimeDir(dir, error)) return nullptr;
    const std::string path = EndpointPath(dir, getpid());
    sockaddr_un address;
    if (!SocketAddress(path, address)) {
        error = path + ": path too long for a socket";
        return nullptr;
    }
    UniqueFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    int pipeFds[2];
    if (!listener.Valid() || pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = path + ": cannot create a socket: " + std::strerror(errno);
        return nullptr;
    }
    UniqueFd wakeRead(pipeFds[0]);
    UniqueFd wakeWrite(pipeFds[1]);
    // A file left by an earlier process with our pid: the directory is ours alone.
    unlink(path.c_str());
    if (bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.Get(), 64) != 0) {
        error = path + ": cannot listen: " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<Endpoint>(
        new Endpoint(state, path, std::move(listener), std::move(wakeRead), std::move(wakeWrite)));
}

Endpoint::Endpoint(SimState& state, std::string path, UniqueFd listener, UniqueFd wakeRead,
                   UniqueFd wakeWrite)
    : m_state(state),
      m_path(std::move(path)),
      m_listener(std::move(listener)),
      m_wakeRead(std::move(wakeRead)),
      m_wakeWrite(std::move(wakeWrite)) {
    m_thread = std::thread([this] { Run(); });
}

Endpoint::~Endpoint() {
    const char stop = 1;
    if (write(m_wakeWrite.Get(), &stop, 1) < 0) {
        // The pipe is empty and ours: a failed write leaves only the poll time-out.
    }
    m_thread.join();
    unlink(m_path.c_str());
}

void Endpoint::Run() {
    for (;;) {
        pollfd fds[2] = {{m_listener.Get(), POLLIN, 0}, {m_wakeRead.Get(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        UniqueFd client(accept4(m_listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!client.Valid()) continue;
        pid_t pid = 0;
        uid_t uid = 0;
        // Only this user's processes may read or change this process.
        if (!PeerCredentials(client.Get(), pid, uid) || uid != getuid()) continue;
        Serve(client.Get());
    }
}

void Endpoint::Serve(int fd) {
    const Deadline deadline = Clock::now() + kServeTimeout;
    Frame request;
    Frame reply;
    if (ReadFrame(fd, deadline, request) == FrameResult::Ok)
        reply = Answer(request);
    else
        reply.status = static_cast<std::int32_t>(Status::BadRequest);
    WriteFrame(fd, reply, deadline);
}

Frame Endpoint::Answer(const Frame& request) {
    Frame reply;
    reply.op = request.op;
    BodyReader in(request.body);
    BodyWriter out;
    Status status = Status::Ok;
    switch (static_cast<Op>(request.op)) {
        case Op::ReadDebug:
            out.I32(m_state.tracing ? 1 : 0);
            out.Text(Utf16(m_state.logPath));
            break;
        case Op::ToggleTrace: {
            bool was = m_state.tracing.load();
            while (!m_state.tracing.compare_exchange_weak(was, !was)) {
            }
            out.I32(was ? 0 : 1);
        } break;
        case Op::ReadSignOn:
            out.Text(m_state.user);
            out.Text(m_state.environment);
            break;
        case Op::ClearCaches:
            m_state.caches.Clear();
            ++m_state.clearsToTrace;
            break;
        case Op::CacheCheck: {
            const std::uint64_t handle = in.U64();
            if (!in.Done())
                status = Status::BadRequest;
            else if (!m_state.caches.Exists(handle))
                status = Status::UnknownCache;
            break;
        }
        case Op::CacheFetch: {
            const std::uint64_t handle = in.U64();
            const std::uint64_t cursor = in.U64();
            std::vector<std::uint8_t> record;
            if (!in.Done()) {
                status = Status::BadRequest;
                break;
            }
            // The cursor counts the records fetched so far: record `cursor` is next.
            switch (m_state.caches.Get(handle, cursor, record)) {
                case CacheStore::Fetch::Record:
                    out.U64(cursor + 1);
                    out.U32(static_cast<std::uint32_t>(record.size()));
                    out.Bytes(record.data(), record.size());
                    break;
                case CacheStore::Fetch::End:
                    out.U64(0);
                    out.U32(0);
                    break;
                case CacheStore::Fetch::Unknown:
                    status = Status::UnknownCache;
                    break;
            }
            break;
        }
        case Op::CacheFetchBatch:
            status = AnswerBatch(in, out);
            break;
        default:
            status = Status::BadRequest;
    }
    reply.status = static_cast<std::int32_t>(status);
    if (status == Status::Ok) reply.body = out.Take();
    return reply;
}

Status Endpoint::AnswerBatch(BodyReader& in, BodyWriter& out) {
    const std::uint64_t handle = in.U64();
    const std::uint64_t cursor = in.U64();
    const std::uint32_t max = in.U32();
    if (!in.Done() || max == 0) return Status::BadRequest;
    std::vector<std::uint8_t> records;
    std::uint32_t count = 0;
    std::uint32_t size = 0;
    switch (m_state.caches.GetBatch(handle, cursor, max, kMaxBody - kBatchPrefix, records, count,
                                    size)) {
        case CacheStore::Fetch::Record:
            // No record fits: the cursor moves past it, count 0 sends the caller to op 6.
            out.U64(cursor + (count == 0 ? 1 : count));
            out.U32(count);
            out.U32(size);
            out.Bytes(records.data(), records.size());
            return Status::Ok;
        case CacheStore::Fetch::End:
            out.U64(0);
            out.U32(0);
            out.U32(0);
            return Status::Ok;
        case CacheStore::Fetch::Unknown:
            break;
    }
    return Status::UnknownCache;
}

}  // namespace sondar::jdesim
