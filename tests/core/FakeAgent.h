#pragma once
// A process agent in the test's own memory: its entry points are plain
// functions over one table of fake processes, so they fit the agent's
// function pointer types. Each test resets it first.

#include "E1Agent.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sondar::test {

struct FakeProcess {
    std::u16string m_debugFile;
    std::u16string m_user;
    std::u16string m_environment;
    bool m_tracing = false;
    std::int32_t m_readResult = 0;    // of mode 1
    std::int32_t m_signOnResult = 0;  // of mode 3
    std::int32_t m_toggleResult = 0;  // of mode 2
    std::int32_t m_clearResult = 0;
    bool m_hasCache = false;
};

struct FakeAgent {
    std::map<std::uint32_t, FakeProcess> m_processes;
    std::vector<std::pair<std::uint32_t, std::int32_t>> m_calls;  // pid and mode, in order
    // Runs inside every JDEGetSetProcInfo call (a test stands in for a timer tick there).
    void (*m_during)() = nullptr;

    static FakeAgent& Get() {
        static FakeAgent agent;
        return agent;
    }
    static void Reset() { Get() = FakeAgent{}; }
};

// Adds (or replaces) a fake process and returns it for more changes.
inline FakeProcess& AddFake(std::uint32_t pid, std::u16string debugFile, std::u16string user = {},
                            std::u16string environment = {}, bool tracing = false) {
    FakeProcess& process = FakeAgent::Get().m_processes[pid];
    process = FakeProcess{};
    process.m_debugFile = std::move(debugFile);
    process.m_user = std::move(user);
    process.m_environment = std::move(environment);
    process.m_tracing = tracing;
    return process;
}

inline void FakeCopy(char16_t* out, int units, const std::u16string& text) {
    for (int i = 0; i < units - 1 && i < int(text.size()); ++i)
        out[i] = text[std::size_t(i)];
}

inline std::int32_t FakeProcInfo(std::uint32_t pid, char16_t* debugFile, char16_t* user,
                                 char16_t* environment, void*, std::int32_t mode,
                                 std::int32_t* tracing) {
    FakeAgent& agent = FakeAgent::Get();
    agent.m_calls.emplace_back(pid, mode);
    if (agent.m_during) agent.m_during();
    auto it = agent.m_processes.find(pid);
    if (it == agent.m_processes.end()) return 5;
    FakeProcess& process = it->second;
    switch (mode) {
        case kProcInfoReadDebug:
            if (process.m_readResult != 0) return process.m_readResult;
            FakeCopy(debugFile, kAgentDebugFileUnits, process.m_debugFile);
            *tracing = process.m_tracing ? 1 : 0;
            return 0;
        case kProcInfoReadSignOn:
            if (process.m_signOnResult != 0) return process.m_signOnResult;
            FakeCopy(user, kAgentUserUnits, process.m_user);
            FakeCopy(environment, kAgentEnvironmentUnits, process.m_environment);
            return 0;
        case kProcInfoToggleTrace:
            if (process.m_toggleResult != 0) return process.m_toggleResult;
            process.m_tracing = !process.m_tracing;
            *tracing = process.m_tracing ? 1 : 0;
            return 0;
    }
    return 87;
}

inline std::int32_t FakeClearCache(std::uint32_t pid, std::int32_t all) {
    FakeAgent& agent = FakeAgent::Get();
    agent.m_calls.emplace_back(pid, -all);
    auto it = agent.m_processes.find(pid);
    return it == agent.m_processes.end() ? 5 : it->second.m_clearResult;
}

inline std::int32_t FakeCacheFetch(std::uint32_t pid, std::uint64_t cache, std::uint64_t* cursor,
                                   void*, std::int32_t recordSize, std::int32_t mode) {
    auto it = FakeAgent::Get().m_processes.find(pid);
    if (it == FakeAgent::Get().m_processes.end() || mode != kCacheCheck || *cursor != 0 ||
        recordSize != 100)
        return 5;
    return it->second.m_hasCache && cache == 0x7f00ABCDull ? 0 : 1;
}

}  // namespace sondar::test
