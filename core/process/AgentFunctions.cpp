/*
 * Wraps calls to the process agent so that callers get a plain outcome, and puts the agent's
 * result codes into words. A result of 0 counts as success. ToggleTracing and ClearCaches tell the
 * notifier of any other result, while CacheExists folds it into false and tells nobody. The
 * wrappers call the function pointer as given, so it must not be null.
 */
#include "process/AgentFunctions.h"

#include "base/Notifier.h"
#include "process/CacheHandle.h"

#include <vector>

namespace sondar {

namespace {

struct ResultWords {
    std::int32_t m_result;
    const char* m_words;
    const char* m_text;
};

// Searched by code, so the order of the rows is free.
constexpr ResultWords kResultWords[] = {
    {kAgentBadArgument, "bad request", "the agent was called wrongly"},
    {kAgentNoEndpoint, "no agent", "no agent answers for it"},
    {kAgentUnsafeDir, "unsafe agent folder",
     "the agent's runtime folder is not safe (another user's, not mode 0700 or a symbolic link)"},
    {kAgentPeerMismatch, "wrong peer", "another process or user answered for it"},
    {kAgentTimedOut, "no answer", "it did not answer in time"},
    {kAgentBadReply, "bad reply", "its answer could not be read"},
    {kAgentRefused, "refused", "it refused the request"},
    {kAgentConnectFailed, "cannot connect", "the connection to it failed"},
};

// Null for a result without a row; both callers then show the number itself.
const ResultWords* WordsOf(std::int32_t result) {
    for (const ResultWords& words : kResultWords)
        if (words.m_result == result) return &words;
    return nullptr;
}

}  // namespace

std::string AgentResultWords(std::int32_t result) {
    const ResultWords* words = WordsOf(result);
    return words ? words->m_words : "error " + std::to_string(result);
}

std::string AgentResultText(std::int32_t result) {
    const ResultWords* words = WordsOf(result);
    return words ? words->m_text : "the agent's error " + std::to_string(result);
}

void TellProcInfoError(INotifier& notifier, std::int32_t result) {
    notifier.Notify("Error JDEGetSetProcInfo returned: " + std::to_string(result),
                    AgentResultText(result));
}

std::optional<bool> ToggleTracing(JDEGetSetProcInfoFn procInfo, std::uint32_t pid,
                                  INotifier& notifier) {
    ProcInfoBuffers buffers;
    const std::int32_t result = buffers.Call(procInfo, pid, kProcInfoToggleTrace);
    if (result != 0) {
        TellProcInfoError(notifier, result);
        return std::nullopt;
    }
    // The buffers start zeroed, so an agent that succeeds without writing the value reads as
    // tracing off.
    return buffers.m_tracing != 0;
}

bool ClearCaches(JDEClearCacheProcessorFn clear, std::uint32_t pid, INotifier& notifier) {
    const std::int32_t result = clear(pid, 1);
    if (result == 0) return true;
    notifier.Notify("Error JDEClearCache returned: " + std::to_string(result),
                    AgentResultText(result));
    return false;
}

bool CacheExists(JDECacheFetchProcessorFn fetch, std::uint32_t pid, const std::string& handleText) {
    // None means over 64 bits. Text without digits gives handle 0, which is still asked about.
    const std::optional<std::uint64_t> handle = ParseCacheHandle(handleText);
    if (!handle) return false;
    constexpr std::int32_t kProbeBytes = 100;
    std::vector<unsigned char> record(kProbeBytes, 0);
    std::uint64_t cursor = 0;
    // Any non-zero result reads as "does not exist", a failure to reach the agent included.
    return fetch(pid, *handle, &cursor, record.data(), kProbeBytes, kCacheCheck) == 0;
}

}  // namespace sondar
