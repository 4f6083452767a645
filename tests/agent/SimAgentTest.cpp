// libE1Agent.so against a live jde-sim: the process information, tracing,
// the log it writes and its caches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>

#include "AgentTestSupport.h"
#include "E1Agent.h"

namespace sondar::agenttest {
namespace {

constexpr std::uint64_t kOrderHeader = 0x0A4A1CC0;
constexpr std::uint64_t kPriceLine = 0x0A4A2038;
constexpr std::uint64_t kAddressBook = 0x0A4A14A8;
constexpr std::uint64_t kBigCache = 0x0A4B0010;
// Not zero, so a terminator or zero fill written past the buffer is noticed too.
constexpr char16_t kSentinel = 0xBEEF;

// A UTF-16 buffer of `units` followed by sentinel units the agent must not touch.
template <int Units>
struct GuardedText {
    std::array<char16_t, Units + 8> units;
    GuardedText() {
        units.fill(kSentinel);
        // Zeroing the usable part makes Text() empty when the agent writes nothing.
        std::fill_n(units.begin(), Units, 0);
    }
    char16_t* data() { return units.data(); }
    std::u16string Text() const { return std::u16string(units.data()); }
    bool Intact() const {
        for (int i = Units; i < Units + 8; ++i)
            if (units[static_cast<std::size_t>(i)] != kSentinel) return false;
        // The last usable unit must be zero as well, so a text that fills the buffer without a
        // terminator counts as damage.
        return units[Units - 1] == 0;
    }
};

std::u16string U16(const std::string& s) {
    // Widens byte by byte, which is right only for ASCII text.
    return std::u16string(s.begin(), s.end());
}

std::string CmdlineArgv0(std::uint32_t pid) {
    const std::string cmdline = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    // The arguments in cmdline are separated by NUL characters, so the first one ends argv[0].
    const std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name.
    return argv0.substr(argv0.find_last_of("/\\") + 1);
}

struct Debug {
    std::int32_t result;
    std::u16string file;
    std::int32_t tracing;
};

Debug ReadDebug(std::uint32_t pid) {
    GuardedText<kAgentDebugFileUnits> file;
    std::int32_t tracing = 0;
    const std::int32_t r = JDEGetSetProcInfo(pid, file.data(), nullptr, nullptr, nullptr,
                                             kProcInfoReadDebug, &tracing);
    EXPECT_TRUE(file.Intact());
    return {r, file.Text(), tracing};
}

// Returns the state after the switch, so the first toggle of a simulator that started with tracing
// on gives 0.
std::int32_t Toggle(std::uint32_t pid) {
    std::int32_t tracing = 0;
    EXPECT_EQ(
        JDEGetSetProcInfo(pid, nullptr, nullptr, nullptr, nullptr, kProcInfoToggleTrace, &tracing),
        0);
    return tracing;
}

// Sweeps a cache from cursor 0 until the cursor comes back to 0. One buffer of recordSize plus 16
// guard bytes serves all calls, so a single look at the guard after the loop finds an overrun by
// any of them.
std::vector<std::vector<std::uint8_t>> FetchAll(std::uint32_t pid, std::uint64_t cache,
                                                int recordSize) {
    std::vector<std::vector<std::uint8_t>> records;
    std::uint64_t cursor = 0;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(recordSize) + 16, 0xA5);
    std::fill_n(buffer.begin(), recordSize, 0);
    EXPECT_EQ(JDECacheFetchProcessor(pid, cache, &cursor, buffer.data(), recordSize, kCacheCheck),
              0);
    for (;;) {
        JDECacheFetchProcessor(pid, cache, &cursor, buffer.data(), recordSize, kCacheFetchNext);
        // Tested before the buffer is stored, because the call that sets the cursor to 0 delivers
        // no record.
        if (cursor == 0) break;
        records.emplace_back(buffer.begin(), buffer.begin() + recordSize);
        // Ends the sweep if the cursor never returns to 0.
        if (records.size() > 200000) break;
    }
    for (std::size_t i = static_cast<std::size_t>(recordSize); i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0xA5) << "written past the record at " << i;
    return records;
}

std::int16_t I16(const std::vector<std::uint8_t>& r, std::size_t at) {
    // Little-endian: the bytes E8 07 give 0x07E8, which is 2024.
    return static_cast<std::int16_t>(r[at] | r[at + 1] << 8);
}

std::int32_t I32(const std::vector<std::uint8_t>& r, std::size_t at) {
    // The top byte is made unsigned before the shift, since 0x80 or more shifted by 24 does not
    // fit a signed int.
    return static_cast<std::int32_t>(r[at] | r[at + 1] << 8 | r[at + 2] << 16 |
                                     static_cast<std::uint32_t>(r[at + 3]) << 24);
}

std::u16string JChars(const std::vector<std::uint8_t>& r, std::size_t at, std::size_t units) {
    std::u16string s;
    // Stops at the first zero unit, or after `units` when the field is full and has no terminator.
    for (std::size_t i = 0; i < units && (r[at + 2 * i] | r[at + 2 * i + 1]) != 0; ++i)
        s += static_cast<char16_t>(r[at + 2 * i] | r[at + 2 * i + 1] << 8);
    return s;
}

std::string MathDigits(const std::vector<std::uint8_t>& r, std::size_t at) {
    // Gives the bare digits up to the NUL. The sign and the decimal position are kept apart, at 33
    // and 36 bytes from the start of the number, as the record checks below read them.
    return std::string(reinterpret_cast<const char*>(r.data() + at));
}

class SimAgentTest : public testing::Test {
protected:
    std::vector<std::string> Args(std::vector<std::string> more = {}) const {
        std::vector<std::string> args{"--log", m_log, "--rate", "400"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // m_dir must stay declared before m_log, whose path is built from it.
    TempDir m_dir;
    std::string m_log = m_dir.File("jde.log");
};

TEST_F(SimAgentTest, RunsUnderItsImageNameAndReportsDebugAndSignOn) {
    SimProcess sim(Args({"--name", "activconsole.exe", "--user", "PRODUSER1", "--env", "PY920"}));
    ASSERT_TRUE(sim.WaitReady());
    // SimProcess starts the child with the simulator's own path as argv[0], so this name can only
    // have come from --name.
    EXPECT_EQ(CmdlineArgv0(sim.Pid()), "activconsole.exe");

    const Debug debug = ReadDebug(sim.Pid());
    EXPECT_EQ(debug.result, 0);
    EXPECT_EQ(debug.file, U16(m_log));
    // ReadDebug starts from 0, so a 1 here was really written by the call.
    EXPECT_EQ(debug.tracing, 1);

    GuardedText<kAgentUserUnits> user;
    GuardedText<kAgentEnvironmentUnits> env;
    std::array<std::uint8_t, kAgentExtraBytes> extra{};
    std::int32_t tracing = 0;
    EXPECT_EQ(JDEGetSetProcInfo(sim.Pid(), nullptr, user.data(), env.data(), extra.data(),
                                kProcInfoReadSignOn, &tracing),
              0);
    EXPECT_EQ(user.Text(), u"PRODUSER1");
    EXPECT_EQ(env.Text(), u"PY920");
    EXPECT_TRUE(user.Intact() && env.Intact());
    // The extra bytes are passed in as zeros and must still be zeros after a successful read.
    EXPECT_EQ(extra, (std::array<std::uint8_t, kAgentExtraBytes>{}));
}

TEST_F(SimAgentTest, LongSignOnIsCutToTheBuffersAndTracingCanStartOff) {
    SimProcess sim(
        Args({"--tracing", "off", "--user", "AVERYLONGUSERNAME", "--env", "ENVIRONMENT-TOO-LONG"}));
    ASSERT_TRUE(sim.WaitReady());
    EXPECT_EQ(ReadDebug(sim.Pid()).tracing, 0);
    GuardedText<kAgentUserUnits> user;
    GuardedText<kAgentEnvironmentUnits> env;
    std::int32_t tracing = 0;
    ASSERT_EQ(JDEGetSetProcInfo(sim.Pid(), nullptr, user.data(), env.data(), nullptr,
                                kProcInfoReadSignOn, &tracing),
              0);
    // Both texts are cut to 10 characters, and Intact() below makes sure that a terminator still
    // follows.
    EXPECT_EQ(user.Text(), u"AVERYLONGU");
    EXPECT_EQ(env.Text(), u"ENVIRONMEN");
    EXPECT_TRUE(user.Intact() && env.Intact());
    // This holds whether the simulator has created an empty log or none, as FileSize gives 0 for
    // both.
    EXPECT_EQ(FileSize(m_log), 0u) << "nothing is written while tracing is off";
}

TEST_F(SimAgentTest, TogglingTracingStopsAndRestartsTheLog) {
    SimProcess sim(Args());
    ASSERT_TRUE(sim.WaitReady());
    // The log must be seen growing first, or the silence after the toggle would prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return FileSize(m_log) > 2000; }));

    EXPECT_EQ(Toggle(sim.Pid()), 0);
    EXPECT_EQ(ReadDebug(sim.Pid()).tracing, 0);
    usleep(150'000);  // a batch already being written may still land
    const std::uint64_t stopped = FileSize(m_log);
    usleep(400'000);
    EXPECT_EQ(FileSize(m_log), stopped);

    EXPECT_EQ(Toggle(sim.Pid()), 1);
    // Growth is measured from the size at the stop, so text written before it cannot satisfy this.
    EXPECT_TRUE(WaitUntil([&] { return FileSize(m_log) > stopped + 2000; }));
}

TEST_F(SimAgentTest, TruncatedLogIsWrittenAgainFromTheStart) {
    SimProcess sim(Args());
    ASSERT_TRUE(sim.WaitReady());
    // The log has to be well past the start before it is cut. A writer that kept its old offset
    // would bring the size back above 20000 with its first write, which the size check below would
    // catch.
    ASSERT_TRUE(WaitUntil([&] { return FileSize(m_log) > 20000; }));
    ASSERT_EQ(truncate(m_log.c_str(), 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return FileSize(m_log) > 0; }));
    const std::string text = ReadFile(m_log);
    ASSERT_LT(text.size(), 20000u);
    EXPECT_NE(text[0], '\0') << "writing went on at the old end, leaving a hole";
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_NE(text.find(" - " + std::to_string(sim.Pid()) + "/"), std::string::npos);
}

TEST_F(SimAgentTest, ProbeAnswersForLiveCachesOnly) {
    SimProcess sim(Args());
    ASSERT_TRUE(sim.WaitReady());
    for (const std::uint64_t cache : {kOrderHeader, kPriceLine, kAddressBook, kBigCache,
                                      std::uint64_t{0}, std::uint64_t{0xDEADBEEF}}) {
        std::array<std::uint8_t, 100> buffer{};
        std::uint64_t cursor = 0;
        const std::int32_t r =
            JDECacheFetchProcessor(sim.Pid(), cache, &cursor, buffer.data(), 100, kCacheCheck);
        // kBigCache counts as unknown here because this simulator was started without --big-cache;
        // the other two refused values belong to no cache.
        const bool live = cache == kOrderHeader || cache == kPriceLine || cache == kAddressBook;
        EXPECT_EQ(r, live ? 0 : kAgentRefused) << std::hex << cache;
        EXPECT_EQ(buffer, (std::array<std::uint8_t, 100>{})) << "a probe writes no record";
        EXPECT_EQ(cursor, 0u);
    }
}

TEST_F(SimAgentTest, FetchesEveryRecordWithItsBytes) {
    SimProcess sim(Args());
    ASSERT_TRUE(sim.WaitReady());

    const auto orders = FetchAll(sim.Pid(), kOrderHeader, 80);
    ASSERT_EQ(orders.size(), 12u);
    for (std::size_t i = 0; i < orders.size(); ++i) {
        const auto& r = orders[i];
        EXPECT_EQ(JChars(r, 0, 3), u"SO");
        EXPECT_EQ(I32(r, 6), 5001 + static_cast<int>(i));
        EXPECT_EQ(I32(r, 10), static_cast<int>(i) + 1);
        // The amounts are multiples of 125.50 stored without the point: "12550" for the first
        // order and "25100" for the second, with the decimal position of 2 kept separately.
        EXPECT_EQ(MathDigits(r, 14), std::to_string(12550 * (i + 1)));
        EXPECT_EQ(r[14 + 36], 2) << "decimal position";
        // Year, month and day are three 16-bit fields in a row, and the day counts up with the
        // record.
        EXPECT_EQ(I16(r, 64), 2024);
        EXPECT_EQ(I16(r, 66), 3);
        EXPECT_EQ(I16(r, 68), static_cast<int>(i) + 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[70])), "00070");
        EXPECT_EQ(I32(r, 76), i % 2 == 0 ? 1 : 0);
    }

    const auto prices = FetchAll(sim.Pid(), kPriceLine, 168);
    ASSERT_EQ(prices.size(), 25u);
    // Record 3: quantity 4, unit 22.99, extended -91.96.
    EXPECT_EQ(I16(prices[3], 4), 4);
    EXPECT_EQ(MathDigits(prices[3], 6), "2299");
    EXPECT_EQ(MathDigits(prices[3], 56), "9196");
    // The digits alone read 9196; only this separate sign byte makes the amount negative.
    EXPECT_EQ(prices[3][56 + 33], '-');
    EXPECT_EQ(JChars(prices[3], 106, 26), u"ITEM-0004");

    const auto addresses = FetchAll(sim.Pid(), kAddressBook, 120);
    ASSERT_EQ(addresses.size(), 8u);
    EXPECT_EQ(JChars(addresses[0], 4, 41), u"Müller GmbH");
    // These characters need the high byte of their UTF-16 units, so a text narrowed to bytes on
    // the way would fail here.
    EXPECT_EQ(JChars(addresses[2], 4, 41), u"佐藤商事");
    // Offset 86 directly follows the name: 4 + 41 units of 2 bytes.
    EXPECT_EQ(addresses[1][86], 'E');
}

TEST_F(SimAgentTest, RecordsAreCutOrZeroFilledToTheCallersSize) {
    SimProcess sim(Args());
    ASSERT_TRUE(sim.WaitReady());
    const auto shorter = FetchAll(sim.Pid(), kOrderHeader, 10);
    ASSERT_EQ(shorter.size(), 12u);
    // The order number takes bytes 6 to 9, so it is the last field that fits whole into 10 bytes.
    EXPECT_EQ(I32(shorter[1], 6), 5002);
    const auto longer = FetchAll(sim.Pid(), kOrderHeader, 200);
    ASSERT_EQ(longer.size(), 12u);
    // An order record has 80 bytes, so a 200-byte caller must see 120 zeros after it.
    EXPECT_EQ(std::count(longer[0].begin() + 80, longer[0].end(), 0), 120);
}

TEST_F(SimAgentTest, BigCacheHoldsTheAskedNumberOfRecords) {
    SimProcess sim(Args({"--big-cache", "3000"}));
    ASSERT_TRUE(sim.WaitReady());
    const auto records = FetchAll(sim.Pid(), kBigCache, 357);
    ASSERT_EQ(records.size(), 3000u);
    // A record of this cache starts with its own index, so the last of 3000 holds 2999.
    EXPECT_EQ(I32(records[2999], 0), 2999);
}

TEST_F(SimAgentTest, ClearingCachesDropsTheirRecordsButKeepsThem) {
    SimProcess sim(Args());
    ASSERT_TRUE(sim.WaitReady());
    // Shows that there were records to lose before the clear.
    ASSERT_EQ(FetchAll(sim.Pid(), kPriceLine, 168).size(), 25u);
    EXPECT_EQ(JDEClearCacheProcessor(sim.Pid(), 1), 0);
    std::array<std::uint8_t, 100> probe{};
    std::uint64_t cursor = 0;
    // The check still succeeds, which tells an emptied cache from an unknown one: that would be
    // refused.
    EXPECT_EQ(
        JDECacheFetchProcessor(sim.Pid(), kPriceLine, &cursor, probe.data(), 100, kCacheCheck), 0);
    EXPECT_TRUE(FetchAll(sim.Pid(), kPriceLine, 168).empty());
    EXPECT_TRUE(FetchAll(sim.Pid(), kOrderHeader, 80).empty());
    // The log is polled because the entry may reach the file after the clear has been answered.
    EXPECT_TRUE(
        WaitUntil([&] { return ReadFile(m_log).find("jdeCacheDeleteAll") != std::string::npos; }));
}

TEST_F(SimAgentTest, TerminationRemovesTheEndpointAndKeepsTheLog) {
    for (const int signo : {SIGTERM, SIGINT}) {
        SimProcess sim(Args());
        ASSERT_TRUE(sim.WaitReady());
        // Stop() forgets the pid once the child is reaped, but the last check still needs it.
        const std::uint32_t pid = sim.Pid();
        // The variable is set for the whole run by the test program's main.
        const std::string endpoint = std::string(std::getenv("XDG_RUNTIME_DIR")) +
                                     "/sondar-agent/" + std::to_string(pid) + ".sock";
        ASSERT_EQ(access(endpoint.c_str(), F_OK), 0);
        // In the SIGINT round Stop() sends SIGTERM right after it, so the simulator has to end
        // cleanly even when both arrive. Being killed by either would give 130 or 143 instead of
        // 0.
        if (signo == SIGINT) kill(static_cast<pid_t>(pid), SIGINT);
        EXPECT_EQ(sim.Stop(), 0);
        EXPECT_NE(access(endpoint.c_str(), F_OK), 0);
        EXPECT_EQ(access(m_log.c_str(), F_OK), 0);
        EXPECT_EQ(ReadDebug(pid).result, kAgentNoEndpoint);
    }
}

}  // namespace
}  // namespace sondar::agenttest
