#pragma once
// One client of the simulator's endpoint: its request is read as it arrives
// and its reply written as the socket takes it, without ever blocking, so a
// client that sends nothing or reads slowly holds up no other.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "Protocol.h"
#include "Socket.h"

namespace sondar::jdesim {

class Connection {
public:
    using Answer = std::function<agent::Frame(const agent::Frame& request)>;

    // `fd` is non-blocking; the client must be done by `deadline`.
    Connection(agent::UniqueFd fd, agent::Deadline deadline);

    int Fd() const { return m_fd.Get(); }
    agent::Deadline Expires() const { return m_deadline; }
    // What to wait for: input until the request is whole, then room for the reply.
    short Events() const;

    // Reads what has arrived and writes what fits. A whole request is
    // answered by `answer`; one that is malformed or cut short by the client
    // closing gets a "bad request" reply. True once the connection is done.
    bool Progress(const Answer& answer);
    // Past the deadline: a client still sending gets what of a "bad request"
    // reply its socket takes at once. The caller then drops the connection.
    void Expire();

private:
    // Bad: malformed, cut short by the client closing, or the socket failed.
    enum class ReadResult { Whole, Waiting, Bad };
    ReadResult ReadRequest();
    void StartReply(agent::Frame reply);
    // True once the whole reply was sent or the socket failed.
    bool WriteReply();

    agent::UniqueFd m_fd;
    agent::Deadline m_deadline;
    // The request so far: the header, then the header and the body.
    std::vector<std::uint8_t> m_in;
    agent::Frame m_request;
    std::size_t m_have = 0;
    std::size_t m_want = agent::kHeaderSize;
    bool m_headerRead = false;
    // The reply: its header, then its body as the answer made it.
    std::array<std::uint8_t, agent::kHeaderSize> m_header{};
    std::vector<std::uint8_t> m_body;
    std::size_t m_sent = 0;
    bool m_replying = false;
};

}  // namespace sondar::jdesim
