#include "Connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace sondar::jdesim {

using namespace sondar::agent;

namespace {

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
    return WriteReply();
}

void Connection::Expire() {
    if (!m_replying) StartReply(BadRequest());
    WriteReply();
}

Connection::ReadResult Connection::ReadRequest() {
    for (;;) {
        if (m_have == m_in.size()) {
            if (!m_headerRead) {
                std::uint32_t bodySize = 0;
                if (DecodeHeader(m_in.data(), m_request, bodySize) != HeaderCheck::Ok)
                    return ReadResult::Bad;
                m_headerRead = true;
                m_in.resize(kHeaderSize + bodySize);
                if (bodySize > 0) continue;
            }
            m_request.body.assign(m_in.begin() + kHeaderSize, m_in.end());
            return ReadResult::Whole;
        }
        // Only the request's own bytes: anything after it is not ours to read.
        const ssize_t n =
            recv(m_fd.Get(), m_in.data() + m_have, m_in.size() - m_have, MSG_DONTWAIT);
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

void Connection::StartReply(const Frame& reply) {
    m_out = Encode(reply);
    m_sent = 0;
    m_replying = true;
}

bool Connection::WriteReply() {
    while (m_sent < m_out.size()) {
        const ssize_t n = send(m_fd.Get(), m_out.data() + m_sent, m_out.size() - m_sent,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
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
