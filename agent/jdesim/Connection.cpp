/*
 * Serves one client as a two-phase state machine: bytes are collected until a request is whole,
 * then a reply is sent. Progress drives both phases and hands over from ReadRequest to WriteReply
 * through StartReply, which sets m_replying once and for good. Offsets kept in members (m_have
 * against m_want, then m_sent) let each call resume where the socket last stopped it.
 */
#include "Connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>

namespace sondar::jdesim {

using namespace sondar::agent;

namespace {

// A body of 10000 bytes is read into room that grows by 4096, 4096 and then 1808 bytes.
constexpr std::size_t kReadChunk = 4096;

// Carries a status and no body. The request's op is not echoed, since its header may never have
// been decoded.
Frame BadRequest() {
    Frame reply;
    reply.status = static_cast<std::int32_t>(Status::BadRequest);
    return reply;
}

}  // namespace

Connection::Connection(UniqueFd fd, Deadline deadline)
    : m_fd(std::move(fd)), m_deadline(deadline), m_in(kHeaderSize) {}

short Connection::Events() const {
    return m_replying ? POLLOUT : POLLIN;
}

bool Connection::Progress(const Answer& answer) {
    if (!m_replying) {
        switch (ReadRequest()) {
            case ReadResult::Waiting:
                return false;
            case ReadResult::Whole:
                StartReply(answer(m_request));
                break;
            case ReadResult::Bad:
                StartReply(BadRequest());
                break;
        }
    }
    // A fresh reply is tried at once, without waiting for POLLOUT; only what the socket refuses
    // needs another round.
    return WriteReply();
}

void Connection::Expire() {
    // A reply under way is continued: starting another would reset m_sent and put a second header
    // into the stream.
    if (!m_replying) StartReply(BadRequest());
    WriteReply();
}

Connection::ReadResult Connection::ReadRequest() {
    for (;;) {
        // Reached once for the header and, if a body was announced, again when that is in.
        if (m_have == m_want) {
            if (!m_headerRead) {
                std::uint32_t bodySize = 0;
                if (DecodeHeader(m_in.data(), m_request, bodySize) != HeaderCheck::Ok)
                    return ReadResult::Bad;
                m_headerRead = true;
                m_want = kHeaderSize + bodySize;
                if (bodySize > 0) continue;
            }
            m_request.body.assign(m_in.begin() + kHeaderSize, m_in.begin() + m_want);
            return ReadResult::Whole;
        }
        // The buffer grows with what arrives, not with what a header announces.
        if (m_in.size() == m_have) m_in.resize(std::min(m_want, m_have + kReadChunk));
        // Only the request's own bytes: anything after it is not ours to read.
        const ssize_t n =
            recv(m_fd.Get(), m_in.data() + m_have, m_in.size() - m_have, MSG_DONTWAIT);
        // The buffer has room here, so 0 can only mean that the client closed its side.
        if (n > 0) {
            m_have += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadResult::Waiting;
        // Closed before the request was whole, or the socket failed.
        return ReadResult::Bad;
    }
}

void Connection::StartReply(Frame reply) {
    // Encoded before the body is moved out of the frame.
    EncodeHeader(reply, m_header.data());
    m_body = std::move(reply.body);
    m_sent = 0;
    m_replying = true;
}

bool Connection::WriteReply() {
    const std::size_t total = m_header.size() + m_body.size();
    while (m_sent < total) {
        iovec parts[2];
        int count = 0;
        if (m_sent < m_header.size())
            parts[count++] = {m_header.data() + m_sent, m_header.size() - m_sent};
        // Once the header and 100 body bytes are out, this is 100 and the header part is left out.
        const std::size_t bodySent = m_sent > m_header.size() ? m_sent - m_header.size() : 0;
        if (bodySent < m_body.size())
            parts[count++] = {m_body.data() + bodySent, m_body.size() - bodySent};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<std::size_t>(count);
        const ssize_t n = sendmsg(m_fd.Get(), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            m_sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        return true;  // the client is gone
    }
    return true;
}

}  // namespace sondar::jdesim
