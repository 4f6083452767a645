// Fetching records through the read-ahead batches: the same bytes and cursors
// as one record per call, fresh data after a check, the caller's record size,
// batches within one reply body, and peers that cannot serve a batch.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <thread>

#include "AgentTestSupport.h"
#include "CacheLayouts.h"
#include "E1Agent.h"
#include "Protocol.h"
#include "RuntimeDir.h"
#include "Socket.h"

namespace sondar::agenttest {
namespace {

using agent::BodyReader;
using agent::BodyWriter;
using agent::Frame;
using agent::Op;

constexpr std::uint64_t kOrderHeader = 0x0A4A1CC0;
constexpr std::uint64_t kBigCache = 0x0A4B0010;
// Not zero, so a zero fill running past the record is noticed as well as copied data.
constexpr std::uint8_t kGuard = 0xA5;

std::vector<std::uint8_t> BigRecord(std::uint64_t index) {
    return jdesim::Layouts()[jdesim::kBigCacheLayout].makeRecord(index);
}

// Measured from the simulator's own layout, so the expected sizes and batch counts below follow a
// change of the record.
const std::size_t kBigSize = BigRecord(0).size();
// Whole big records in one reply body after its 16-byte prefix.
const std::uint64_t kPerBatch = (agent::kMaxBody - agent::kBatchPrefix) / kBigSize;

// Record `index` as a caller with `size` bytes must see it: cut or zero-filled.
std::vector<std::uint8_t> AsSeen(std::uint64_t index, std::size_t size) {
    std::vector<std::uint8_t> r = BigRecord(index);
    r.resize(size, 0);
    return r;
}

// One caller's sweep of a cache, the record buffer guarded past its end.
struct Sweep {
    // The initialiser of `buffer` uses `size`, so `size` must stay declared before it.
    std::uint32_t pid;
    std::uint64_t cache;
    std::int32_t size;
    std::uint64_t cursor = 0;
    std::vector<std::uint8_t> buffer =
        std::vector<std::uint8_t>(static_cast<std::size_t>(size) + 16, kGuard);

    Sweep(std::uint32_t p, std::uint64_t c, std::int32_t s) : pid(p), cache(c), size(s) {
        // Only the record area is cleared; the last 16 bytes keep kGuard for GuardIntact().
        std::fill_n(buffer.begin(), size, 0);
    }
    std::int32_t Check() {
        return JDECacheFetchProcessor(pid, cache, &cursor, buffer.data(), size, kCacheCheck);
    }
    // One mode 0 call; the record it wrote, or nothing when the cursor ends at 0.
    std::int32_t Next() {
        return JDECacheFetchProcessor(pid, cache, &cursor, buffer.data(), size, kCacheFetchNext);
    }
    std::vector<std::uint8_t> Record() const {
        return std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + size);
    }
    bool GuardIntact() const {
        return std::all_of(buffer.begin() + size, buffer.end(),
                           [](std::uint8_t b) { return b == kGuard; });
    }
};

// Every record of BigCache in order with the cursor after each; false at the first difference.
::testing::AssertionResult SweepMatches(std::uint32_t pid, std::uint64_t records, int size) {
    Sweep sweep(pid, kBigCache, size);
    if (sweep.Check() != 0) return ::testing::AssertionFailure() << "check refused";
    // Runs one call more than there are records. With 3 records, calls 0 to 2 must leave the
    // cursor at 1, 2 and 3, and call 3 must succeed and set it to 0, which is how the end is told.
    for (std::uint64_t i = 0; i <= records; ++i) {
        if (sweep.Next() != 0) return ::testing::AssertionFailure() << "call " << i << " failed";
        if (i == records) break;
        if (sweep.cursor != i + 1)
            return ::testing::AssertionFailure() << "cursor " << sweep.cursor << " after " << i;
        if (sweep.Record() != AsSeen(i, static_cast<std::size_t>(size)))
            return ::testing::AssertionFailure() << "record " << i << " differs";
    }
    if (sweep.cursor != 0) return ::testing::AssertionFailure() << "no end after the last";
    if (!sweep.GuardIntact()) return ::testing::AssertionFailure() << "written past the record";
    return ::testing::AssertionSuccess();
}

std::vector<std::string> SimArgs(std::uint64_t records) {
    return {"--log", "/dev/null", "--tracing", "off", "--big-cache", std::to_string(records)};
}

// With kPerBatch records to a batch, kPerBatch + 1 needs a second batch for a single record, and 5
// * kPerBatch + 17 takes five full ones and a tail of 17.
TEST(BatchFetch, EverySweepGivesTheRecordsAndCursorsOfOneRecordPerCall) {
    // Around the batch's edge: one record, a full batch, one over, several and a tail.
    for (const std::uint64_t records :
         {std::uint64_t{1}, kPerBatch, kPerBatch + 1, std::uint64_t{5 * kPerBatch + 17}}) {
        SCOPED_TRACE(records);
        SimProcess sim(SimArgs(records));
        ASSERT_TRUE(sim.WaitReady());
        EXPECT_TRUE(SweepMatches(sim.Pid(), records, static_cast<int>(kBigSize)));
        EXPECT_TRUE(SweepMatches(sim.Pid(), records, static_cast<int>(kBigSize)))
            << "a second sweep starts afresh";
    }
}

TEST(BatchFetch, RecordsAreCutOrZeroFilledToTheCallersSize) {
    // Three records beyond a full batch, so the cutting and filling is also checked across the
    // step from one batch to the next.
    SimProcess sim(SimArgs(kPerBatch + 3));
    ASSERT_TRUE(sim.WaitReady());
    // At size 0 the expected record is empty, so the sweep checks only the cursors and that no
    // guard byte is touched.
    for (const int size : {0, 1, 10, static_cast<int>(kBigSize) - 1, 1000, 70000}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(SweepMatches(sim.Pid(), kPerBatch + 3, size));
    }
}

TEST(BatchFetch, CheckBetweenSweepsSeesRecordsClearedByAnotherCaller) {
    SimProcess sim(SimArgs(1000));
    ASSERT_TRUE(sim.WaitReady());
    Sweep sweep(sim.Pid(), kBigCache, static_cast<int>(kBigSize));
    ASSERT_EQ(sweep.Check(), 0);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(sweep.Next(), 0);
    ASSERT_EQ(sweep.cursor, 10u);
    // Another process clears the caches: this library's read-ahead cannot hear of it.
    const pid_t child = fork();
    // The child leaves through _exit: returning from the test body would run the destructor of its
    // copy of `sim` and stop the simulator the parent still uses. Its exit status carries the
    // result of the clear.
    if (child == 0) _exit(JDEClearCacheProcessor(sim.Pid(), 1) == 0 ? 0 : 1);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0);

    // The check is what makes the library drop records it has read ahead; the caller's cursor need
    // not be reset for it.
    ASSERT_EQ(sweep.Check(), 0);
    // An emptied cache is not an error: the call succeeds and ends at cursor 0.
    EXPECT_EQ(sweep.Next(), 0);
    EXPECT_EQ(sweep.cursor, 0u) << "a record read ahead before the clear was served";
}

TEST(BatchFetch, InterleavedCachesJumpsAndThreadsEachGetTheirOwnRecords) {
    SimProcess sim(SimArgs(2000));
    ASSERT_TRUE(sim.WaitReady());
    Sweep big(sim.Pid(), kBigCache, static_cast<int>(kBigSize));
    Sweep orders(sim.Pid(), kOrderHeader, 80);
    // The calls alternate between two caches at equal cursors, so records read ahead for one would
    // show up at once if they were served for the other. No check comes first; a fetch from cursor
    // 0 works without it.
    for (std::uint64_t i = 0; i < 12; ++i) {
        ASSERT_EQ(big.Next(), 0);
        ASSERT_EQ(orders.Next(), 0);
        EXPECT_EQ(big.cursor, i + 1);
        EXPECT_EQ(big.Record(), BigRecord(i));
        EXPECT_EQ(orders.cursor, i + 1);
        // The order number is little-endian at offset 6, and its two low bytes are enough here:
        // 5001 is 0x1389, stored as 89 13.
        EXPECT_EQ(orders.buffer[6] | orders.buffer[7] << 8, 5001 + static_cast<int>(i));
    }
    // A caller that sets its cursor elsewhere gets the record there.
    for (const std::uint64_t at : {std::uint64_t{1500}, std::uint64_t{3}, std::uint64_t{1999}}) {
        // The jumps go forward, back, and to the last of the 2000 records. From 1999 the cursor
        // becomes 2000 and not 0, because the end is reported only by the call after the last
        // record.
        big.cursor = at;
        ASSERT_EQ(big.Next(), 0);
        EXPECT_EQ(big.cursor, at + 1);
        EXPECT_EQ(big.Record(), BigRecord(at));
    }

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Each thread has its own cursor and buffer through its own Sweep, so they share only
            // the library and the simulator. Failures are counted and judged once after the joins.
            if (!SweepMatches(sim.Pid(), 2000, static_cast<int>(kBigSize))) ++failures;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
}

// One op 7 request straight to the simulator, as the library would send it.
agent::Frame AskBatch(std::uint32_t pid, std::uint64_t cache, std::uint64_t cursor,
                      std::uint32_t max) {
    // One deadline covers connecting, writing and reading together, so the whole exchange is
    // limited to 2 s.
    const auto deadline = agent::Clock::now() + std::chrono::seconds(2);
    int error = 0;
    const agent::UniqueFd fd = agent::ConnectUnix(
        agent::EndpointPath(agent::RuntimeDirPath(), static_cast<pid_t>(pid)), deadline, error);
    Frame request;
    request.op = static_cast<std::uint16_t>(Op::CacheFetchBatch);
    BodyWriter out;
    out.U64(cache);
    out.U64(cursor);
    out.U32(max);
    request.body = out.Take();
    Frame reply;
    // EXPECT is used because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns a frame.
    EXPECT_EQ(agent::WriteFrame(fd.Get(), request, deadline), agent::FrameResult::Ok);
    EXPECT_EQ(agent::ReadFrame(fd.Get(), deadline, reply), agent::FrameResult::Ok);
    return reply;
}

TEST(BatchFetch, SimulatorBatchesStayWithinOneReplyBody) {
    constexpr std::uint64_t kRecords = 1000;
    SimProcess sim(SimArgs(kRecords));
    ASSERT_TRUE(sim.WaitReady());
    struct Case {
        std::uint64_t cursor;
        std::uint32_t max;
        std::uint64_t count;  // 0: the end
    };
    // A `max` of 0xFFFFFFFF leaves the limit to the body size or to the records left, such as 5
    // from cursor 995. The last case guards against wrapping: the largest cursor plus 100 would
    // overflow to 99 and look like a valid range, but it must be the end.
    const Case cases[] = {
        {0, 0xFFFFFFFF, kPerBatch},    {0, 7, 7},
        {kRecords - 5, 0xFFFFFFFF, 5}, {kRecords, 0xFFFFFFFF, 0},
        {~std::uint64_t{0}, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cursor " << c.cursor << " max " << c.max);
        const Frame reply = AskBatch(sim.Pid(), kBigCache, c.cursor, c.max);
        ASSERT_EQ(reply.status, 0);
        EXPECT_LE(reply.body.size(), agent::kMaxBody);
        BodyReader in(reply.body);
        const std::uint64_t next = in.U64();
        const std::uint32_t count = in.U32();
        const std::uint32_t size = in.U32();
        ASSERT_EQ(count, c.count);
        // A batch that reaches the last record still gives the position after it: 995 + 5 is 1000.
        // Only a request from 1000 gets 0.
        EXPECT_EQ(next, c.count == 0 ? 0 : c.cursor + c.count);
        EXPECT_EQ(size, c.count == 0 ? 0 : kBigSize);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* bytes = in.Bytes(size);
            ASSERT_NE(bytes, nullptr);
            EXPECT_TRUE(std::equal(bytes, bytes + size, BigRecord(c.cursor + i).begin()));
        }
        // The body holds exactly count * size bytes after the prefix, with nothing behind them.
        EXPECT_TRUE(in.Done());
    }
    // The two statuses lead to different results in the library, as the fake peer test below
    // shows: 2 makes it ask again for a single record, while 1 reaches the caller as
    // kAgentRefused.
    EXPECT_EQ(AskBatch(sim.Pid(), kBigCache, 0, 0).status, 2) << "no records asked for";
    EXPECT_EQ(AskBatch(sim.Pid(), 0xDEADBEEF, 0, 10).status, 1) << "unknown cache";
}

// A fake process that answers op 7 with `batch` and op 6 with one 4-byte record.
FakeEndpoint::Serve BatchThenSingle(std::vector<std::uint8_t> batch) {
    // `batch` is captured by value because the function runs later, on the endpoint's threads.
    return [batch](int fd, const FakeEndpoint&) {
        Frame request;
        const auto deadline = agent::Clock::now() + std::chrono::seconds(1);
        if (agent::ReadFrame(fd, deadline, request) != agent::FrameResult::Ok) return;
        if (request.op == static_cast<std::uint16_t>(Op::CacheFetchBatch)) {
            SendBytes(fd, batch);
            return;
        }
        // The record starts with 1 while batch records are filled with 0x11, so the first byte the
        // caller gets tells which of the two replies served it.
        BodyWriter single;
        single.U64(8);
        single.U32(4);
        const std::uint8_t record[4] = {1, 2, 3, 4};
        single.Bytes(record, 4);
        SendBytes(fd, Reply(Op::CacheFetch, single.Take()));
    };
}

// `bytes` is independent of count * size, so the body can contradict its own prefix: 2 records of
// 4 bytes with 7 bytes behind them is one cut short.
std::vector<std::uint8_t> BatchBody(std::uint64_t next, std::uint32_t count, std::uint32_t size,
                                    std::size_t bytes) {
    BodyWriter out;
    out.U64(next);
    out.U32(count);
    out.U32(size);
    const std::vector<std::uint8_t> records(bytes, 0x11);
    out.Bytes(records.data(), records.size());
    return out.Take();
}

TEST(BatchFetch, PeersThatCannotBatchAndMalformedBatches) {
    const ScopedRuntimeDir runtime;
    // The fake endpoint binds inside this directory but does not create it.
    runtime.CreateAgentDir();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> batch;
        std::int32_t expected;
        std::uint64_t cursor;  // after the call from cursor 7
        std::uint8_t first;    // first record byte written
    };
    // From cursor 7, a batch of two must give 9 as its next cursor, so 12 is malformed; the caller
    // still moves only to 8, one record at a time. An empty batch has two valid meanings: next 0
    // is the end, and next 8 says that the record at 7 exists but does not fit, so it is fetched
    // singly. Next 20 is neither. In each failing case the cursor ends at 0 and the buffer stays
    // untouched.
    const Case cases[] = {
        {"peer without batches", Reply(Op::CacheFetchBatch, {}, 2), 0, 8, 1},
        {"record too long for a batch", Reply(Op::CacheFetchBatch, BatchBody(8, 0, 0, 0)), 0, 8, 1},
        {"a batch of two", Reply(Op::CacheFetchBatch, BatchBody(9, 2, 4, 8)), 0, 8, 0x11},
        {"end", Reply(Op::CacheFetchBatch, BatchBody(0, 0, 0, 0)), 0, 0, 0},
        {"unknown cache", Reply(Op::CacheFetchBatch, {}, 1), kAgentRefused, 0, 0},
        {"records cut short", Reply(Op::CacheFetchBatch, BatchBody(9, 2, 4, 7)), kAgentBadReply, 0,
         0},
        {"bytes left over", Reply(Op::CacheFetchBatch, BatchBody(9, 2, 4, 9)), kAgentBadReply, 0,
         0},
        {"cursor not past the records", Reply(Op::CacheFetchBatch, BatchBody(12, 2, 4, 8)),
         kAgentBadReply, 0, 0},
        {"empty batch going on", Reply(Op::CacheFetchBatch, BatchBody(20, 0, 0, 0)), kAgentBadReply,
         0, 0},
        {"reply to op 6", Reply(Op::CacheFetch, BatchBody(8, 0, 0, 0)), kAgentBadReply, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The endpoint carries the test's own pid, so the library finds this process as if it were
        // a simulator. It is rebuilt at the same path for each case.
        FakeEndpoint endpoint(runtime.AgentDir(), getpid(), BatchThenSingle(c.batch));
        Sweep sweep(static_cast<std::uint32_t>(getpid()), 0x10, 6);
        // The fake has no reply made for a check, so its result is left open except that the
        // endpoint must have been found.
        ASSERT_NE(sweep.Check(), kAgentNoEndpoint);  // also drops what an earlier case left
        sweep.cursor = 7;
        // The caller's 6 bytes are more than the 4-byte records, so an accepted record is also
        // zero-filled here.
        EXPECT_EQ(sweep.Next(), c.expected);
        EXPECT_EQ(sweep.cursor, c.cursor);
        EXPECT_EQ(sweep.buffer[0], c.first);
        EXPECT_TRUE(sweep.GuardIntact());
    }
}

}  // namespace
}  // namespace sondar::agenttest
