#pragma once
// The process agent's entry points as the program resolved them from the
// loaded library; null where it has none. Tests put fakes in their place.

#include "E1Agent.h"
#include "text/Utf8.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sondar {

class INotifier;

struct AgentFunctions {
    JDEGetSetProcInfoFn m_procInfo = nullptr;
};

// The buffers of JDEGetSetProcInfo, zero-filled, and the tracing value (0 at first).
struct ProcInfoBuffers {
    char16_t m_debugFile[kAgentDebugFileUnits] = {};
    char16_t m_user[kAgentUserUnits] = {};
    char16_t m_environment[kAgentEnvironmentUnits] = {};
    unsigned char m_extra[kAgentExtraBytes] = {};
    std::int32_t m_tracing = 0;

    std::int32_t Call(JDEGetSetProcInfoFn procInfo, std::uint32_t pid, std::int32_t mode) {
        return procInfo(pid, m_debugFile, m_user, m_environment, m_extra, mode, &m_tracing);
    }
};

// A non-zero result of the agent in a few words, for a list cell: "no agent".
std::string AgentResultWords(std::int32_t result);
// The same as a clause of a sentence: "no agent answers for it".
std::string AgentResultText(std::int32_t result);

// "Error JDEGetSetProcInfo returned: %d", the reason in words as its detail.
void TellProcInfoError(INotifier& notifier, std::int32_t result);

// Toggles debug tracing with fresh buffers: the new state, or none (and the
// error told) when the call fails.
std::optional<bool> ToggleTracing(JDEGetSetProcInfoFn procInfo, std::uint32_t pid,
                                  INotifier& notifier);

// Clears every cache of the process; a non-zero result is told as
// "Error JDEClearCache returned: %d", the reason in words as its detail. True on success.
bool ClearCaches(JDEClearCacheProcessorFn clear, std::uint32_t pid, INotifier& notifier);

// Asks whether the cache exists: one check call with a zeroed 100-byte record
// and cursor. `handleText` is the handle in hexadecimal (ParseCacheHandle); a
// handle over 64 bits names no cache and is refused without a call.
bool CacheExists(JDECacheFetchProcessorFn fetch, std::uint32_t pid, const std::string& handleText);

}  // namespace sondar
