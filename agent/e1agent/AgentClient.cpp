/*
 * Carries one request to the process behind a pid over a Unix socket and waits for its answer. The
 * steps run in a fixed order: pid range, runtime directory, connection, peer identity, then write
 * and read. Connect, write and read share one deadline, so a slow step leaves less time for the
 * next. A failure at any step ends the call with its kAgent* result.
 */
#include "AgentClient.h"

#include <unistd.h>

#include <cerrno>

#include "E1Agent.h"
#include "RuntimeDir.h"
#include "Socket.h"

namespace sondar::agent {

std::int32_t CallProcess(std::uint32_t pid, Op op, std::vector<std::uint8_t> body, Frame& reply) {
    // Larger values would turn negative in the casts to pid_t.
    if (pid == 0 || pid > 0x7FFFFFFF) return kAgentBadArgument;
    const Deadline deadline = Clock::now() + std::chrono::milliseconds(kCallTimeoutMs);
    const std::string dir = RuntimeDirPath();
    switch (CheckRuntimeDir(dir)) {
        case DirCheck::Ok:
            break;
        case DirCheck::Missing:
            return kAgentNoEndpoint;
        case DirCheck::Unsafe:
            return kAgentUnsafeDir;
    }
    int error = 0;
    const UniqueFd fd = ConnectUnix(EndpointPath(dir, static_cast<pid_t>(pid)), deadline, error);
    if (!fd.Valid()) {
        if (error == ENOENT || error == ECONNREFUSED) return kAgentNoEndpoint;
        return error == ETIMEDOUT ? kAgentTimedOut : kAgentConnectFailed;
    }
    pid_t peerPid = 0;
    uid_t peerUid = 0;
    // Compared before anything is sent, so a process with another pid or user gets no request.
    if (!PeerCredentials(fd.Get(), peerPid, peerUid) || peerPid != static_cast<pid_t>(pid) ||
        peerUid != getuid())
        return kAgentPeerMismatch;

    Frame request;
    request.op = static_cast<std::uint16_t>(op);
    request.body = std::move(body);
    switch (WriteFrame(fd.Get(), request, deadline)) {
        case FrameResult::Ok:
            break;
        case FrameResult::TimedOut:
            return kAgentTimedOut;
        default:
            return kAgentConnectFailed;
    }
    switch (ReadFrame(fd.Get(), deadline, reply)) {
        case FrameResult::Ok:
            break;
        case FrameResult::TimedOut:
            return kAgentTimedOut;
        case FrameResult::Failed:
            return kAgentConnectFailed;
        case FrameResult::Closed:
        case FrameResult::Malformed:
            return kAgentBadReply;
    }
    if (reply.op != request.op) return kAgentBadReply;
    // A refused call still leaves `reply` filled: FetchBatch reads its status to recognise
    // BadRequest.
    return reply.status == static_cast<std::int32_t>(Status::Ok) ? 0 : kAgentRefused;
}

}  // namespace sondar::agent
