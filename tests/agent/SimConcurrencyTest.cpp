// jde-sim with many clients at once: connections that never send a request
// and clients that keep it busy must not hold up a call of the agent.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "AgentTestSupport.h"
#include "E1Agent.h"
#include "Protocol.h"
#include "RuntimeDir.h"
#include "Socket.h"

namespace sondar::agenttest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kBigCache = 0x0A4B0010;

std::string SimEndpoint(std::uint32_t pid) {
    return agent::EndpointPath(agent::RuntimeDirPath(), static_cast<pid_t>(pid));
}

// `count` connections to the endpoint that send nothing; every one must be
// accepted by the listener within `ms` (a full listen queue refuses it).
std::vector<agent::UniqueFd> OpenIdle(std::uint32_t pid, int count, int ms) {
    std::vector<agent::UniqueFd> idle;
    const agent::Deadline deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (int i = 0; i < count; ++i) {
        int error = 0;
        agent::UniqueFd fd = agent::ConnectUnix(SimEndpoint(pid), deadline, error);
        if (!fd.Valid()) {
            ADD_FAILURE() << "idle connection " << i << " refused: " << std::strerror(error);
            break;
        }
        idle.push_back(std::move(fd));
    }
    return idle;
}

// A request of each kind in turn, the last one malformed.
agent::Frame BusyRequest(int turn, std::uint64_t cursor) {
    agent::Frame request;
    agent::BodyWriter body;
    switch (turn % 6) {
        case 0:
            request.op = static_cast<std::uint16_t>(agent::Op::ReadDebug);
            break;
        case 1:
            request.op = static_cast<std::uint16_t>(agent::Op::ReadSignOn);
            break;
        case 2:
            request.op = static_cast<std::uint16_t>(agent::Op::CacheCheck);
            body.U64(kBigCache);
            break;
        case 3:
            request.op = static_cast<std::uint16_t>(agent::Op::CacheFetch);
            body.U64(kBigCache);
            body.U64(cursor);
            break;
        case 4:
            request.op = static_cast<std::uint16_t>(agent::Op::CacheFetchBatch);
            body.U64(kBigCache);
            body.U64(cursor);
            body.U32(8);
            break;
        default:
            request.op = 99;
    }
    request.body = body.Take();
    return request;
}

// Clients that send one request after another, each on a new connection,
// until stopped; each counts the replies it got whole.
class BusyClients {
public:
    BusyClients(std::uint32_t pid, int count) : m_replies(static_cast<std::size_t>(count)) {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this, pid, i] { Loop(pid, i); });
    }
    ~BusyClients() { Stop(); }
    void Stop() {
        m_stop = true;
        for (std::thread& t : m_threads)
            if (t.joinable()) t.join();
    }
    // The fewest replies one client had, and all of them together.
    int Fewest() const {
        int fewest = m_replies.empty() ? 0 : m_replies[0].load();
        for (const auto& r : m_replies)
            fewest = std::min(fewest, r.load());
        return fewest;
    }
    int Total() const {
        int total = 0;
        for (const auto& r : m_replies)
            total += r.load();
        return total;
    }

private:
    void Loop(std::uint32_t pid, int client) {
        for (int turn = client; !m_stop; ++turn) {
            const agent::Deadline deadline = Clock::now() + std::chrono::seconds(2);
            int error = 0;
            const agent::UniqueFd fd = agent::ConnectUnix(SimEndpoint(pid), deadline, error);
            if (!fd.Valid()) continue;
            const auto cursor = static_cast<std::uint64_t>(turn * 37 % 3000);
            agent::Frame reply;
            if (agent::WriteFrame(fd.Get(), BusyRequest(turn, cursor), deadline) ==
                    agent::FrameResult::Ok &&
                agent::ReadFrame(fd.Get(), deadline, reply) == agent::FrameResult::Ok)
                ++m_replies[static_cast<std::size_t>(client)];
        }
    }

    std::vector<std::atomic<int>> m_replies;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{false};
};

// Makes `calls` agent calls spaced 5 ms apart; every one must succeed, which
// bounds it by the agent's own deadline. The slowest is printed.
void ExpectCallsAnswered(std::uint32_t pid, int calls, const char* what) {
    double slowest = 0;
    for (int i = 0; i < calls; ++i) {
        char16_t file[kAgentDebugFileUnits] = {};
        std::int32_t tracing = 0;
        const auto start = Clock::now();
        EXPECT_EQ(
            JDEGetSetProcInfo(pid, file, nullptr, nullptr, nullptr, kProcInfoReadDebug, &tracing),
            0)
            << what << ", call " << i;
        slowest = std::max(slowest,
                           std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("[ timing   ] %s: slowest of %d calls %.1f ms\n", what, calls, slowest);
}

class SimConcurrencyTest : public testing::Test {
protected:
    TempDir m_dir;
    SimProcess m_sim{{"--log", m_dir.File("jde.log"), "--rate", "50", "--big-cache", "3000"}};
};

TEST_F(SimConcurrencyTest, IdleConnectionsNeitherFillTheQueueNorDelayCalls) {
    ASSERT_TRUE(m_sim.WaitReady());
    const auto start = Clock::now();
    const std::vector<agent::UniqueFd> idle = OpenIdle(m_sim.Pid(), 200, 2000);
    ASSERT_EQ(idle.size(), 200u);
    ExpectCallsAnswered(m_sim.Pid(), 10, "200 idle connections");
    std::printf("[ timing   ] 200 idle connections and 10 calls: %.1f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
}

TEST(SimConnectionLimit, SilentConnectionsPastTheDescriptorLimitGiveWayToNewOnes) {
    TempDir dir;
    // The simulator inherits a limit of 128 descriptors: fewer than the silent callers.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 128;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    SimProcess sim({"--log", dir.File("jde.log"), "--rate", "50"});
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(sim.WaitReady());

    const std::vector<agent::UniqueFd> idle = OpenIdle(sim.Pid(), 300, 3000);
    ASSERT_EQ(idle.size(), 300u);
    ExpectCallsAnswered(sim.Pid(), 10, "300 idle connections, limit 128");
    // The oldest were closed to make room.
    std::uint8_t byte = 0;
    EXPECT_EQ(agent::RecvAll(idle.front().Get(), &byte, 1, Clock::now()), agent::IoResult::Ok)
        << "the oldest connection got its \"bad request\" reply";
}

TEST_F(SimConcurrencyTest, BusyClientsAreServedBesideTheCaller) {
    ASSERT_TRUE(m_sim.WaitReady());
    const std::vector<agent::UniqueFd> idle = OpenIdle(m_sim.Pid(), 10, 2000);
    BusyClients busy(m_sim.Pid(), 100);
    ASSERT_TRUE(WaitUntil([&] { return busy.Total() >= 100; }, 10000));
    ExpectCallsAnswered(m_sim.Pid(), 20, "10 idle and 100 busy clients");
    busy.Stop();
    EXPECT_GE(busy.Fewest(), 1) << "a busy client was never served";
}

TEST_F(SimConcurrencyTest, RequestsAreReadHoweverTheyArrive) {
    ASSERT_TRUE(m_sim.WaitReady());
    auto request = [](agent::Op op, std::vector<std::uint8_t> body) {
        agent::Frame f;
        f.op = static_cast<std::uint16_t>(op);
        f.body = std::move(body);
        return agent::Encode(f);
    };
    agent::BodyWriter handle;
    handle.U64(kBigCache);
    const std::vector<std::uint8_t> check = request(agent::Op::CacheCheck, handle.Take());
    std::vector<std::uint8_t> badMagic = check;
    badMagic[0] ^= 0xFF;
    std::vector<std::uint8_t> tooLong = check;
    tooLong[14] = 0x02;  // 131,072 bytes announced
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::size_t firstPiece;  // sent, then the rest after a pause
        bool closeAfter;         // the client stops sending once it is out
        std::uint16_t op;
        std::int32_t status;
    };
    const Case cases[] = {
        {"whole", check, check.size(), false, 5, 0},
        {"header in two pieces", check, 7, false, 5, 0},
        {"body in two pieces", check, 20, false, 5, 0},
        {"body of 10,000 bytes, more than the op takes",
         request(agent::Op::CacheCheck, std::vector<std::uint8_t>(10000, 1)), 3000, false, 5, 2},
        {"unknown op", request(static_cast<agent::Op>(99), {}), 16, false, 99, 2},
        {"bad magic", badMagic, badMagic.size(), false, 0, 2},
        {"body over the maximum", tooLong, tooLong.size(), false, 0, 2},
        {"cut short, then closed for sending", check, 20, true, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const agent::Deadline deadline = Clock::now() + std::chrono::seconds(3);
        int error = 0;
        const agent::UniqueFd fd = agent::ConnectUnix(SimEndpoint(m_sim.Pid()), deadline, error);
        ASSERT_TRUE(fd.Valid());
        ASSERT_EQ(agent::SendAll(fd.Get(), c.bytes.data(), c.firstPiece, deadline),
                  agent::IoResult::Ok);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (c.closeAfter)
            shutdown(fd.Get(), SHUT_WR);
        else
            agent::SendAll(fd.Get(), c.bytes.data() + c.firstPiece, c.bytes.size() - c.firstPiece,
                           deadline);
        agent::Frame reply;
        ASSERT_EQ(agent::ReadFrame(fd.Get(), deadline, reply), agent::FrameResult::Ok);
        EXPECT_EQ(reply.op, c.op);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_TRUE(reply.body.empty());
    }
}

TEST_F(SimConcurrencyTest, ConnectionsThatStaySilentAreClosed) {
    ASSERT_TRUE(m_sim.WaitReady());
    std::vector<agent::UniqueFd> idle = OpenIdle(m_sim.Pid(), 3, 2000);
    ASSERT_EQ(idle.size(), 3u);
    // Sent with a request cut short, so the simulator waits for the rest.
    const std::vector<std::uint8_t> half(10, 0);
    send(idle[1].Get(), half.data(), half.size(), MSG_NOSIGNAL);
    for (const agent::UniqueFd& fd : idle) {
        // The simulator gives up on each in about a second, at most with a
        // "bad request" reply, and closes it.
        const agent::Deadline deadline = Clock::now() + std::chrono::seconds(5);
        std::uint8_t byte = 0;
        agent::IoResult r = agent::IoResult::Ok;
        while (r == agent::IoResult::Ok)
            r = agent::RecvAll(fd.Get(), &byte, 1, deadline);
        EXPECT_EQ(r, agent::IoResult::Closed);
    }
}

}  // namespace
}  // namespace sondar::agenttest
