#include "Endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "RuntimeDir.h"

namespace sondar::jdesim {

using namespace sondar::agent;

namespace {

// A client gets this long to send its request and take the reply.
constexpr auto kServeTimeout = std::chrono::milliseconds(1000);
// Connections taken from the listen queue in one round, so clients that keep
// connecting cannot keep the loop from those already taken.
constexpr int kAcceptsPerRound = 128;
// Descriptors kept free of clients: the log, the listener and whatever the
// runtime opens.
constexpr rlim_t kSpareDescriptors = 32;

// As many clients as the descriptor limit allows, within reason.
std::size_t ClientLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 4096;
    if (limit.rlim_cur <= 2 * kSpareDescriptors) return 16;
    return static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur - kSpareDescriptors, 4096));
}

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
        listen(listener.Get(), SOMAXCONN) != 0) {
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
      m_wakeWrite(std::move(wakeWrite)),
      m_maxClients(ClientLimit()) {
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
    const Connection::Answer answer = [this](const Frame& request) { return Answer(request); };
    std::vector<pollfd> fds;
    for (;;) {
        const Clock::time_point now = Clock::now();
        const bool listening = now >= m_acceptPausedUntil;
        const short accepting = listening ? POLLIN : 0;
        fds.assign({{m_wakeRead.Get(), POLLIN, 0}, {m_listener.Get(), accepting, 0}});
        for (const Connection& c : m_clients)
            fds.push_back({c.Fd(), c.Events(), 0});
        int timeout = -1;
        if (!m_clients.empty()) timeout = MillisLeft(m_clients.front().Expires());
        if (!listening) {
            const int rest = MillisLeft(m_acceptPausedUntil);
            timeout = timeout < 0 ? rest : std::min(timeout, rest);
        }
        if (poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents != 0) return;

        // Every client that is ready moves on once per round, in turn.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_clients.size(); ++i) {
            const bool done = fds[i + 2].revents != 0 && m_clients[i].Progress(answer);
            if (!done && kept != i) m_clients[kept] = std::move(m_clients[i]);
            if (!done) ++kept;
        }
        m_clients.erase(m_clients.begin() + static_cast<std::ptrdiff_t>(kept), m_clients.end());
        const Deadline end = Clock::now();
        while (!m_clients.empty() && m_clients.front().Expires() <= end)
            DropOldest();
        if ((fds[1].revents & POLLIN) != 0) AcceptWaiting(answer);
    }
}

void Endpoint::AcceptWaiting(const Connection::Answer& answer) {
    for (int i = 0; i < kAcceptsPerRound; ++i) {
        UniqueFd client(accept4(m_listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!client.Valid()) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE) {
                // Make room for the next one; with nobody to drop, rest a moment
                // rather than spin on a listener that stays ready.
                if (m_clients.empty())
                    m_acceptPausedUntil = Clock::now() + std::chrono::milliseconds(10);
                else
                    DropOldest();
            }
            return;
        }
        pid_t pid = 0;
        uid_t uid = 0;
        // Only this user's processes may read or change this process.
        if (!PeerCredentials(client.Get(), pid, uid) || uid != getuid()) continue;
        // At the limit the client that has waited longest gives way: a flood of
        // silent connections cannot lock a caller out.
        if (m_clients.size() >= m_maxClients) DropOldest();
        Connection connection(std::move(client), Clock::now() + kServeTimeout);
        // A caller sends its request right after connecting: it is often here already.
        if (!connection.Progress(answer)) m_clients.push_back(std::move(connection));
    }
}

void Endpoint::DropOldest() {
    m_clients.front().Expire();
    m_clients.pop_front();
}

Frame Endpoint::Answer(const Frame& request) {
    Frame reply;
    reply.op = request.op;
    BodyReader in(request.body);
    BodyWriter out;
    std::vector<std::uint8_t> batch;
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
            status = AnswerBatch(in, batch);
            break;
        default:
            status = Status::BadRequest;
    }
    reply.status = static_cast<std::int32_t>(status);
    if (status == Status::Ok)
        reply.body =
            static_cast<Op>(request.op) == Op::CacheFetchBatch ? std::move(batch) : out.Take();
    return reply;
}

Status Endpoint::AnswerBatch(BodyReader& in, std::vector<std::uint8_t>& body) {
    const std::uint64_t handle = in.U64();
    const std::uint64_t cursor = in.U64();
    const std::uint32_t max = in.U32();
    if (!in.Done() || max == 0) return Status::BadRequest;
    // The records go in right after the prefix, which is filled in once their
    // count is known: a reply body is never copied.
    body.assign(kBatchPrefix, 0);
    std::uint32_t count = 0;
    std::uint32_t size = 0;
    std::uint64_t next = 0;
    switch (
        m_state.caches.GetBatch(handle, cursor, max, kMaxBody - kBatchPrefix, body, count, size)) {
        case CacheStore::Fetch::Record:
            // No record fits: the cursor moves past it, count 0 sends the caller to op 6.
            next = cursor + (count == 0 ? 1 : count);
            break;
        case CacheStore::Fetch::End:
            break;
        case CacheStore::Fetch::Unknown:
            return Status::UnknownCache;
    }
    BodyWriter prefix;
    prefix.U64(next);
    prefix.U32(count);
    prefix.U32(size);
    const std::vector<std::uint8_t> bytes = prefix.Take();
    std::copy(bytes.begin(), bytes.end(), body.begin());
    return Status::Ok;
}

}  // namespace sondar::jdesim
