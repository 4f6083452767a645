#pragma once
// The simulator's agent endpoint: a Unix socket <runtime dir>/<pid>.sock that
// answers one request per connection, from processes of this user only.

#include <memory>
#include <string>
#include <thread>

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
    void Serve(int fd);
    agent::Frame Answer(const agent::Frame& request);
    // Op 7: the records from the cursor on that fit one reply body.
    agent::Status AnswerBatch(agent::BodyReader& in, agent::BodyWriter& out);

    SimState& m_state;
    std::string m_path;
    agent::UniqueFd m_listener;
    agent::UniqueFd m_wakeRead;
    agent::UniqueFd m_wakeWrite;
    std::thread m_thread;
};

}  // namespace sondar::jdesim
