#pragma once
// Writes the kernel debug log while tracing is on. The file is opened for
// appending, so each write lands at its current end: a log emptied by another
// program is written again from offset 0.

#include <string>
#include <vector>

#include "SimState.h"
#include "Socket.h"
#include "TraceStory.h"

namespace sondar::jdesim {

class DebugLogWriter {
public:
    DebugLogWriter(SimState& state, const std::string& user, std::uint64_t seed, int threads);
    // Opens (creating) the log; false with `error` set when it cannot.
    // `noFollow` refuses a symlink, for a file in a shared directory.
    bool Open(bool noFollow, std::string& error);
    // Writes `lines` lines when tracing is on, and the lines of any clear of
    // the caches; does nothing while tracing is off.
    void Write(int lines);

private:
    void AppendLine(std::string& out, SimThread& t, const std::string& message);
    void Flush(std::string& out);

    SimState& m_state;
    TraceStory m_story;
    std::vector<SimThread> m_threads;
    agent::UniqueFd m_fd;
    bool m_createdCaches = false;
};

}  // namespace sondar::jdesim
