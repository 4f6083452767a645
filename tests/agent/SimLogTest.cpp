// The kernel debug log jde-sim writes, read back by the engine, and the cache
// layouts it documents for the cache browser.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "AgentTestSupport.h"
#include "CacheLayouts.h"
#include "load/LoadLog.h"
#include "model/Process.h"

namespace sondar::agenttest {
namespace {

using namespace sondar::jdesim;

// Two simulators share one log file, and loading it with a pid filter must give the entries of the
// first one alone, with a broad mix of line kinds.
TEST(SimLog, LoadsFilteredByPidWithEveryKindOfLine) {
    const TempDir dir;
    const std::string log = dir.File("shared.log");
    // Declared outside the inner block because both SimProcess objects end at its closing brace,
    // before the log is loaded.
    std::uint32_t first = 0;
    {
        // Two programs writing one log, as JDE programs sharing a debug file do.
        SimProcess a({"--log", log, "--rate", "4000", "--seed", "1"});
        SimProcess b({"--log", log, "--rate", "4000", "--seed", "2"});
        ASSERT_TRUE(a.WaitReady() && b.WaitReady());
        // The size counts the lines of both programs, while the entry count checked below is for
        // one pid only.
        ASSERT_TRUE(WaitUntil([&] { return FileSize(log) > 400'000; }));
        first = a.Pid();
    }
    LoadOptions options;
    options.pidFilter = first;
    const LoadOutcome outcome = LoadLog(log, options);
    ASSERT_EQ(outcome.result, LoadResult::Loaded) << outcome.error;
    const CLogModel& model = *outcome.model;
    // Without a floor here, a filter that dropped everything would let the loop below pass with
    // nothing to check.
    ASSERT_GT(model.m_entries.size(), 1000u);
    std::set<EntryKind> kinds;
    std::set<std::uint32_t> threads;
    for (const CLogDetail* e : model.m_entries) {
        // An ASSERT stops at the first foreign entry rather than reporting thousands.
        ASSERT_EQ(e->m_pid, first);
        kinds.insert(e->m_kind);
        threads.insert(e->m_tid);
    }
    EXPECT_GE(threads.size(), 3u);
    for (const EntryKind k :
         {EntryKind::BsfnCall, EntryKind::BsfnReturn, EntryKind::ParamIn, EntryKind::ParamOut,
          EntryKind::SqlStatement, EntryKind::SqlEnd, EntryKind::ErEventBegin,
          EntryKind::ErEventEnd, EntryKind::CacheOperation})
        EXPECT_TRUE(kinds.count(k)) << "no entry of kind " << ToNumber(k);
    EXPECT_TRUE(kinds.count(EntryKind::ErrorLine) || kinds.count(EntryKind::ErrorCode));

    // The caches of the log are the ones the process holds, by name and handle.
    ASSERT_EQ(model.m_processes.size(), 1u);
    // Each cache becomes one string of name, handle and instance, so a single lookup checks all
    // three together.
    std::set<std::string> caches;
    for (const auto& c : model.m_processes[0]->m_cacheAnalysis->m_caches)
        caches.insert(c->m_name + " " + c->m_handle + " " + c->m_instance);
    for (const CacheLayout& l : Layouts()) {
        // The layout is told by its address, which needs Layouts() to hand out the same elements
        // at each call.
        if (&l == &Layouts()[kBigCacheLayout]) continue;
        char handle[16];
        // The handle is padded to at least eight uppercase hex digits: 0x1A2B is looked up as
        // 00001A2B.
        std::snprintf(handle, sizeof handle, "%08llX", static_cast<unsigned long long>(l.handle));
        EXPECT_TRUE(caches.count(std::string(l.cacheName) + " " + handle + " 0" + l.cacheName))
            << l.cacheName;
    }
}

// Drops blanks, tabs and line ends, so that "int  a;" and "int a;" compare equal. Other characters
// still count, comments in a header included.
std::string Squeezed(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') out += c;
    return out;
}

TEST(SimLog, CacheHeadersMatchTheRecordsServed) {
    std::set<std::string> types;
    for (const CacheLayout& l : Layouts()) {
        SCOPED_TRACE(l.cacheName);
        // If the file cannot be opened, the header text stays empty and the comparison with the
        // declaration fails.
        std::ifstream in(std::string(SONDAR_AGENT_SOURCE) + "/jdesim/caches/" + l.cacheName + ".h");
        std::stringstream header;
        header << in.rdbuf();
        EXPECT_EQ(Squeezed(header.str()), Squeezed(Declaration(l)));
        // Two different arguments must give records of the one size the layout states.
        EXPECT_EQ(static_cast<int>(l.makeRecord(0).size()), RecordSize(l));
        EXPECT_EQ(static_cast<int>(l.makeRecord(99).size()), RecordSize(l));
        // The "+" keeps an unsigned member apart from a signed one of the same type, as "long+"
        // and "long" below.
        for (const Member& m : l.members)
            types.insert(m.type + std::string(m.isUnsigned ? "+" : ""));
    }
    for (const char* t : {"int", "long", "long+", "short", "VOID", "char", "JCHAR", "MATH_NUMERIC",
                          "JDEDATE", "bool"})
        EXPECT_TRUE(types.count(t)) << "no member of type " << t;
    EXPECT_EQ(Layouts()[kBigCacheLayout].members.size(), 20u);
}

}  // namespace
}  // namespace sondar::agenttest
