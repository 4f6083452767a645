#pragma once
// The simulator's agent endpoint: a Unix socket <runtime dir>/<pid>.sock that
// answers one request per connection, from processes of this user only. One
// thread serves every connection at once, each as far as its data allows, so
// a client that stays silent delays nobody.

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Connection.h"
#include "SimState.h"
#include "Socket.h"

namespace sondar::jdesim {

class Endpoint {
public:
    // Creates the runtime directory when missing, checks it and listens;
    // null with `error` set when any of that fails.
    static std::unique_ptr<Endpoint> Open(SimState& state, std::string& error);
    // Stops answering and removes the socket file.
    ~Endpoint();
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    const std::string& Path() const { return m_path; }

private:
    Endpoint(SimState& state, std::string path, agent::UniqueFd listener, agent::UniqueFd wakeRead,
             agent::UniqueFd wakeWrite);
    void Run();
    // Takes the connections waiting in the listen queue, up to a round's share.
    void AcceptWaiting(const Connection::Answer& answer);
    // Ends the connection that has waited longest.
    void DropOldest();
    agent::Frame Answer(const agent::Frame& request);
    // Op 7: the records from the cursor on that fit one reply body, as `body`.
    agent::Status AnswerBatch(agent::BodyReader& in, std::vector<std::uint8_t>& body);

    SimState& m_state;
    std::string m_path;
    agent::UniqueFd m_listener;
    agent::UniqueFd m_wakeRead;
    agent::UniqueFd m_wakeWrite;
    // Oldest first: all get the same time, so this is also deadline order.
    std::deque<Connection> m_clients;
    const std::size_t m_maxClients;
    // Out of descriptors with nobody to drop: the listener rests until then.
    agent::Deadline m_acceptPausedUntil{};
    std::thread m_thread;
};

}  // namespace sondar::jdesim
