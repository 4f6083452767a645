// What libE1Agent.so refuses: unsafe runtime directories, a peer that is not
// the asked process, and replies that are garbage, late, cut short or too
// long for the caller's buffers.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>

#include "AgentTestSupport.h"
#include "E1Agent.h"
#include "Protocol.h"

namespace sondar::agenttest {
namespace {

using agent::BodyWriter;
using agent::Op;

constexpr std::uint8_t kGuard = 0xA5;

// The three calls, each with buffers and a guard after every buffer.
struct Calls {
    // Each array is longer than the size the agent is told or assumes: 4 extra units behind the
    // texts, 16 extra bytes behind the record. The value initialization matters as well, because
    // tests take a zero in front of the guard as proof that nothing was written.
    std::array<char16_t, kAgentDebugFileUnits + 4> file{};
    std::array<char16_t, kAgentUserUnits + 4> user{};
    std::array<char16_t, kAgentEnvironmentUnits + 4> env{};
    std::array<std::uint8_t, 64 + 16> record{};

    Calls() {
        std::fill(file.begin() + kAgentDebugFileUnits, file.end(), char16_t{0xBEEF});
        std::fill(user.begin() + kAgentUserUnits, user.end(), char16_t{0xBEEF});
        std::fill(env.begin() + kAgentEnvironmentUnits, env.end(), char16_t{0xBEEF});
        std::fill(record.begin() + 64, record.end(), kGuard);
    }
    // The trace state is received in a local and dropped; the tests using this look only at the
    // return code and the three text buffers.
    std::int32_t Read(std::uint32_t pid, std::int32_t mode) {
        std::int32_t tracing = 0;
        return JDEGetSetProcInfo(pid, file.data(), user.data(), env.data(), nullptr, mode,
                                 &tracing);
    }
    // Passes 64 as the record's length although the array holds 80 bytes, so a write past the
    // stated length lands in the guard instead of foreign memory.
    std::int32_t Fetch(std::uint32_t pid, std::int32_t mode, std::uint64_t& cursor) {
        return JDECacheFetchProcessor(pid, 0x10, &cursor, record.data(), 64, mode);
    }
    // Looks only behind the stated sizes; what the buffers themselves hold is checked by each
    // test.
    bool GuardsIntact() const {
        return std::all_of(file.begin() + kAgentDebugFileUnits, file.end(),
                           [](char16_t c) { return c == 0xBEEF; }) &&
               std::all_of(user.begin() + kAgentUserUnits, user.end(),
                           [](char16_t c) { return c == 0xBEEF; }) &&
               std::all_of(env.begin() + kAgentEnvironmentUnits, env.end(),
                           [](char16_t c) { return c == 0xBEEF; }) &&
               std::all_of(record.begin() + 64, record.end(),
                           [](std::uint8_t b) { return b == kGuard; });
    }
};

// Every call of the agent, all expected to fail with `expected`.
void ExpectAllFail(std::uint32_t pid, std::int32_t expected) {
    // One set of buffers serves all the calls, so the checks at the end cover every one of them: a
    // write by an earlier call would still be visible there.
    Calls calls;
    EXPECT_EQ(calls.Read(pid, kProcInfoReadDebug), expected);
    EXPECT_EQ(calls.Read(pid, kProcInfoReadSignOn), expected);
    EXPECT_EQ(calls.Read(pid, kProcInfoToggleTrace), expected);
    EXPECT_EQ(JDEClearCacheProcessor(pid, 1), expected);
    std::uint64_t cursor = 0;
    EXPECT_EQ(calls.Fetch(pid, kCacheCheck, cursor), expected);
    // Starts at a value other than 0, so that the reset by the failed fetch can be seen.
    cursor = 5;
    EXPECT_EQ(calls.Fetch(pid, kCacheFetchNext, cursor), expected);
    EXPECT_EQ(cursor, 0u) << "a failed fetch ends the caller's loop";
    EXPECT_TRUE(calls.GuardsIntact());
    EXPECT_TRUE(std::all_of(calls.file.begin(), calls.file.begin() + kAgentDebugFileUnits,
                            [](char16_t c) { return c == 0; }))
        << "no data from a refused call";
}

std::uint32_t OwnPid() {
    return static_cast<std::uint32_t>(getpid());
}

// Takes the missing pieces one at a time: first the directory, then the endpoint in it, then a
// listener behind the endpoint. All three must give the same code.
TEST(AgentRefusal, NoEndpointOrNoDirectory) {
    const ScopedRuntimeDir runtime;
    ExpectAllFail(OwnPid(), kAgentNoEndpoint);  // no agent directory at all
    runtime.CreateAgentDir();
    ExpectAllFail(OwnPid(), kAgentNoEndpoint);  // a directory without the endpoint
    {
        // An endpoint file nobody listens on any more.
        FakeEndpoint stale(runtime.AgentDir(), getpid(), nullptr, false);
    }
    // The block above has ended the fake endpoint before this call is made.
    ExpectAllFail(OwnPid(), kAgentNoEndpoint);
}

// Each case prepares the agent directory in a different unacceptable way and must be refused for
// the directory alone, before any answer of the endpoint counts.
TEST(AgentRefusal, UnsafeRuntimeDirectory) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*make)(const ScopedRuntimeDir&);
    };
    const Case cases[] = {
        {"mode 0755",
         [](const ScopedRuntimeDir& r) {
             r.CreateAgentDir();
             // The mode is set by chmod, which the umask does not alter. 0755 lets group and
             // others read and enter; 0770 below gives the group full access and others none.
             chmod(r.AgentDir().c_str(), 0755);
         }},
        {"mode 0770",
         [](const ScopedRuntimeDir& r) {
             r.CreateAgentDir();
             chmod(r.AgentDir().c_str(), 0770);
         }},
        {"symlink to a good directory",
         [](const ScopedRuntimeDir& r) {
             // The target is a directory with mode 0700, so only the link itself can be the reason
             // for the refusal.
             const std::string real = r.AgentDir() + "-real";
             mkdir(real.c_str(), 0700);
             symlink(real.c_str(), r.AgentDir().c_str());
         }},
        {"plain file",
         [](const ScopedRuntimeDir& r) {
             // The mode bits are those of a good directory, but the path is a file; the descriptor
             // is closed at once, as only the path is needed.
             close(open(r.AgentDir().c_str(), O_CREAT | O_WRONLY, 0700));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh runtime directory per case keeps the modes and links of one case from reaching
        // the next.
        const ScopedRuntimeDir runtime;
        c.make(runtime);
        // A listening endpoint that would answer, were the directory trusted.
        const std::string dir = runtime.AgentDir();
        FakeEndpoint endpoint(dir, getpid(), Replying(Reply(Op::ReadDebug, {})));
        ExpectAllFail(OwnPid(), kAgentUnsafeDir);
    }
}

TEST(AgentRefusal, EndpointOfAnotherProcess) {
    const ScopedRuntimeDir runtime;
    runtime.CreateAgentDir();
    // Served by this process at the name of another one (our parent).
    const pid_t other = getppid();
    // The reply is well formed and carries a path, so the mismatch of the process is the only
    // thing wrong with it. If the agent took the answer, the path would show up in the file
    // buffer, which ExpectAllFail requires to be all zero.
    BodyWriter body;
    body.I32(1);
    body.Text(u"/tmp/stolen.log");
    FakeEndpoint endpoint(runtime.AgentDir(), other, Replying(Reply(Op::ReadDebug, body.Take())));
    ExpectAllFail(static_cast<std::uint32_t>(other), kAgentPeerMismatch);
}

TEST(AgentRefusal, BadReplies) {
    // The damaged replies start as correct ones and have single bytes changed, so each differs
    // from a valid frame in one respect.
    std::vector<std::uint8_t> wrongVersion = Reply(Op::ReadDebug, {});
    wrongVersion[4] = 2;
    std::vector<std::uint8_t> oversized = Reply(Op::ReadDebug, {});
    // The length is little-endian from byte 12 on: 01 00 01 00 is 1 + 65,536 = 65,537. No such
    // body follows; the announced number alone must lead to the refusal.
    oversized[12] = 0x01;
    oversized[14] = 0x01;  // 65,537 bytes announced
    // Announces a body of 40 bytes, but the whole frame is cut to 30, so the body cannot be
    // complete.
    std::vector<std::uint8_t> cutShort = Reply(Op::ReadDebug, std::vector<std::uint8_t>(40, 0));
    cutShort.resize(30);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int32_t expected;
    };
    // In "text longer than its body" the first four bytes are the number in front of the text; 9,
    // 0 then announces a length of 9 while a single character follows. "error status" is the one
    // intact frame with a status other than 0, and must be told apart from a bad reply.
    const Case cases[] = {
        {"garbage", std::vector<std::uint8_t>(64, 0x5A), kAgentBadReply},
        {"wrong version", wrongVersion, kAgentBadReply},
        {"oversized", oversized, kAgentBadReply},
        {"body cut short", cutShort, kAgentBadReply},
        {"nothing, then closed", {}, kAgentBadReply},
        {"reply to another op", Reply(Op::CacheFetch, {}), kAgentBadReply},
        {"empty body", Reply(Op::ReadDebug, {}), kAgentBadReply},
        {"text longer than its body", Reply(Op::ReadDebug, {1, 0, 0, 0, 9, 0, 'a', 0}),
         kAgentBadReply},
        {"error status", Reply(Op::ReadDebug, {}, 1), kAgentRefused},
    };
    const ScopedRuntimeDir runtime;
    runtime.CreateAgentDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt for every case under the same process id; the previous one is gone by then, as
        // it ends with its loop round.
        FakeEndpoint endpoint(runtime.AgentDir(), getpid(), Replying(c.bytes));
        Calls calls;
        EXPECT_EQ(calls.Read(OwnPid(), kProcInfoReadDebug), c.expected);
        EXPECT_TRUE(calls.GuardsIntact());
        // The first unit still 0 means the caller sees an empty text after the failure.
        EXPECT_EQ(calls.file[0], 0);
    }
}

// Covers both ways of waiting in vain: a connection that is taken but gets no answer, and one that
// is not taken at all. Both must end in the same code.
TEST(AgentRefusal, PeerThatNeverAnswersTimesOut) {
    const ScopedRuntimeDir runtime;
    runtime.CreateAgentDir();
    for (const bool accepts : {true, false}) {
        SCOPED_TRACE(accepts ? "accepts and stays silent" : "never accepts");
        // The handler holds the connection open without a word until the endpoint is being
        // stopped. Returning earlier could close it, and the agent would then see an end of data
        // instead of a timeout.
        FakeEndpoint endpoint(
            runtime.AgentDir(), getpid(),
            [](int, const FakeEndpoint& self) { WaitUntil([&] { return self.Stopping(); }); },
            accepts);
        // Started after the endpoint is up, so its setup does not count. The steady clock is not
        // moved by changes of the system time.
        const auto start = std::chrono::steady_clock::now();
        Calls calls;
        EXPECT_EQ(calls.Read(OwnPid(), kProcInfoReadDebug), kAgentTimedOut);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        EXPECT_TRUE(calls.GuardsIntact());
    }
}

TEST(AgentRefusal, PeerClosingEarlyDoesNotKillTheCaller) {
    const ScopedRuntimeDir runtime;
    runtime.CreateAgentDir();
    // Shuts both directions down without reading the request, so the agent may meet the closed
    // peer while writing or while reading. That is why any code but 0 is accepted below.
    FakeEndpoint endpoint(runtime.AgentDir(), getpid(),
                          [](int fd, const FakeEndpoint&) { shutdown(fd, SHUT_RDWR); });
    Calls calls;
    // Without MSG_NOSIGNAL the write to a closed peer would end this process.
    EXPECT_NE(calls.Read(OwnPid(), kProcInfoReadDebug), 0);
}

// Valid replies with more data than the caller has room for are no error: the calls succeed, and
// the data is cut to the buffers.
TEST(AgentRefusal, OverlongAnswersAreCutToTheBuffers) {
    const ScopedRuntimeDir runtime;
    runtime.CreateAgentDir();
    BodyWriter debug;
    debug.I32(7);
    debug.Text(std::u16string(1000, u'p'));
    BodyWriter signOn;
    signOn.Text(std::u16string(300, u'u'));
    signOn.Text(std::u16string(300, u'e'));
    BodyWriter record;
    // This first number is the cursor the fetch hands back, checked as 1 below. The record that
    // follows is 500 bytes long, for a buffer of 64.
    record.U64(1);
    record.U32(1);
    record.U32(500);
    record.Bytes(std::vector<std::uint8_t>(500, 0x11).data(), 500);
    const auto replies = std::make_shared<std::vector<std::vector<std::uint8_t>>>(
        std::vector<std::vector<std::uint8_t>>{Reply(Op::ReadDebug, debug.Take()),
                                               Reply(Op::ReadSignOn, signOn.Take()),
                                               Reply(Op::CacheFetchBatch, record.Take())});
    // The counter has to outlive single connections, and an atomic cannot be copied into the
    // handler, so the handler shares it through a pointer.
    const auto next = std::make_shared<std::atomic<int>>(0);
    FakeEndpoint endpoint(runtime.AgentDir(), getpid(),
                          [replies, next](int fd, const FakeEndpoint&) {
                              ReadRequest(fd);
                              // Answers by order of arrival, not by what was asked: requests 0, 1
                              // and 2 get the debug, sign-on and record replies. The calls below
                              // must keep that order.
                              SendBytes(fd, (*replies)[static_cast<std::size_t>((*next)++ % 3)]);
                          });
    Calls calls;
    // These are assertions because a failed call would leave the following ones out of step with
    // the replies.
    ASSERT_EQ(calls.Read(OwnPid(), kProcInfoReadDebug), 0);
    ASSERT_EQ(calls.Read(OwnPid(), kProcInfoReadSignOn), 0);
    std::uint64_t cursor = 0;
    ASSERT_EQ(calls.Fetch(OwnPid(), kCacheFetchNext, cursor), 0);
    // Building the string stops at the first zero, so a length of one less than the buffer shows
    // both that the text fills it and that its last unit is the terminator.
    EXPECT_EQ(std::u16string(calls.file.data()), std::u16string(kAgentDebugFileUnits - 1, u'p'));
    EXPECT_EQ(std::u16string(calls.user.data()), std::u16string(kAgentUserUnits - 1, u'u'));
    EXPECT_EQ(std::u16string(calls.env.data()), std::u16string(kAgentEnvironmentUnits - 1, u'e'));
    EXPECT_EQ(cursor, 1u);
    // All 64 bytes come from the record and its other 436 are dropped. The fill 0x11 differs from
    // the guard 0xA5, so an overrun would be noticed.
    EXPECT_EQ(std::count(calls.record.begin(), calls.record.begin() + 64, 0x11), 64);
    EXPECT_TRUE(calls.GuardsIntact());
}

// Loads the built library by path, as a program would at run time, and looks its functions up by
// their unmangled names. The last lookup uses the mangled name of sondar::agent::Encode and must
// find nothing.
TEST(AgentLibrary, LiesBesideTheProgramWithItsThreeEntryPoints) {
    const std::string path = E1AGENT_LIBRARY;
    EXPECT_EQ(path, std::string(SONDAR_GUI_DIR) + "/libE1Agent.so");
    // RTLD_NOW resolves every function at loading, so an unresolved one fails here and not at its
    // first call.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name :
         {"JDEGetSetProcInfo", "JDEClearCacheProcessor", "JDECacheFetchProcessor"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // The wire helpers stay inside the library.
    EXPECT_EQ(dlsym(library, "_ZN6sondar5agent6EncodeERKNS0_5FrameE"), nullptr);
    dlclose(library);
}

// Sets up neither a runtime directory nor an endpoint: the argument code must come out whatever
// the state of the peer.
TEST(AgentRefusal, BadArguments) {
    std::int32_t tracing = 0;
    std::uint64_t cursor = 3;
    std::array<std::uint8_t, 8> record{};
    EXPECT_EQ(JDEGetSetProcInfo(OwnPid(), nullptr, nullptr, nullptr, nullptr, kProcInfoReadDebug,
                                &tracing),
              kAgentBadArgument);
    // 9 stands for a mode the call does not know.
    EXPECT_EQ(JDEGetSetProcInfo(OwnPid(), nullptr, nullptr, nullptr, nullptr, 9, &tracing),
              kAgentBadArgument);
    // Toggling the trace needs a place for the resulting state, so a null pointer there is
    // refused.
    EXPECT_EQ(JDEGetSetProcInfo(OwnPid(), nullptr, nullptr, nullptr, nullptr, kProcInfoToggleTrace,
                                nullptr),
              kAgentBadArgument);
    // A negative buffer length is refused, and the cursor goes from 3 to 0 as with any failed
    // fetch, so a caller looping on it stops.
    EXPECT_EQ(JDECacheFetchProcessor(OwnPid(), 1, &cursor, record.data(), -1, kCacheFetchNext),
              kAgentBadArgument);
    EXPECT_EQ(cursor, 0u);
    EXPECT_EQ(JDECacheFetchProcessor(OwnPid(), 1, nullptr, record.data(), 8, kCacheFetchNext),
              kAgentBadArgument);
    // Process id 0 is refused as an argument, not reported as a missing endpoint.
    EXPECT_EQ(JDEClearCacheProcessor(0, 1), kAgentBadArgument);
}

}  // namespace
}  // namespace sondar::agenttest
