/*
 * Appends simulated kernel trace lines to the log named in the shared state, on behalf of a fixed
 * set of made-up threads. Open has to succeed before Write, which takes messages from per-thread
 * queues that the story refills, stamps them into one string and hands that to Flush. The tracing
 * flag and the clear counter are shared with the endpoint's thread, which changes them as requests
 * come in.
 */
#include "DebugLogWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace sondar::jdesim {
namespace {

constexpr const char* kThreadColumns[] = {"WRK:Starting jdeCallObject", "WRK:Init Remote User",
                                          "WRK:Metadata Kernel", "WRK:Async BSFN"};

}  // namespace

DebugLogWriter::DebugLogWriter(SimState& state, const std::string& user, std::uint64_t seed,
                               int threads)
    : m_state(state), m_story(seed, user) {
    const auto pid = static_cast<std::uint32_t>(getpid());
    for (int i = 0; i < threads; ++i) {
        // The last term stays within 0..996, below the step of 1000, so thread 0 lands in
        // 1000..1996 and thread 1 in 2000..2996.
        SimThread t;
        // Made-up thread ids, distinct and stable for the process.
        t.tid = 1000 + static_cast<std::uint32_t>(i) * 1000 + (pid + m_story.Below(997)) % 997;
        t.name = kThreadColumns[static_cast<std::size_t>(i) % std::size(kThreadColumns)];
        m_threads.push_back(std::move(t));
    }
}

bool DebugLogWriter::Open(bool noFollow, std::string& error) {
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0);
    m_fd = agent::UniqueFd(open(m_state.logPath.c_str(), flags, 0644));
    if (!m_fd.Valid()) {
        error = m_state.logPath + ": cannot open the debug log: " + std::strerror(errno);
        return false;
    }
    struct stat st;
    // O_CREAT also opens a file that already exists, so the owner is checked, on the open
    // descriptor rather than the path, which could be swapped in between.
    if (noFollow && (fstat(m_fd.Get(), &st) != 0 || st.st_uid != getuid())) {
        error = m_state.logPath + ": the debug log belongs to another user";
        m_fd.Reset();
        return false;
    }
    return true;
}

// "Sep 22 16:36:42.440295 - 4576/3268 WRK:Starting jdeCallObject<pad>\t<message>"
void DebugLogWriter::AppendLine(std::string& out, SimThread& t, const std::string& message) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%b %d %H:%M:%S", &local);
    out += Format("%s.%06ld - %d/%u %-30s\t", stamp, now.tv_nsec / 1000, getpid(), t.tid,
                  t.name.c_str());
    out += message;
    out += '\n';
}

// A short write goes on from `done`; after an error the rest of the batch is dropped, not kept for
// the next call.
void DebugLogWriter::Flush(std::string& out) {
    // One write per batch: O_APPEND puts it whole at the file's end.
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = write(m_fd.Get(), out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a full disk loses lines, never the process
        done += static_cast<std::size_t>(n);
    }
    out.clear();
}

void DebugLogWriter::Write(int lines) {
    if (!m_state.tracing) {
        m_state.clearsToTrace = 0;  // nothing is traced while tracing is off
        return;
    }
    std::string out;
    SimThread& first = m_threads.front();
    if (!m_createdCaches) {
        m_createdCaches = true;
        m_story.CreateCaches(first, m_state.caches);
    }
    // Taking the count and zeroing it is one atomic step, so a clear arriving meanwhile is counted
    // for the next call.
    for (int clears = m_state.clearsToTrace.exchange(0); clears > 0; --clears)
        m_story.ClearCaches(first, m_state.caches);
    for (int i = 0; i < lines; ++i) {
        // Threads take turns in bursts, as a busy program's threads do.
        SimThread& t = m_threads[m_story.Below(static_cast<std::uint32_t>(m_threads.size()))];
        // An episode must queue at least one message, since front() on an empty queue is
        // undefined.
        if (t.messages.empty()) m_story.NextEpisode(t, m_state.caches);
        AppendLine(out, t, t.messages.front());
        t.messages.pop_front();
    }
    Flush(out);
}

}  // namespace sondar::jdesim
