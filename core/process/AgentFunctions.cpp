#include "process/AgentFunctions.h"

#include "model/DocumentViews.h"
#include "process/CacheHandle.h"

#include <vector>

namespace sondar {

void TellProcInfoError(INotifier& notifier, std::int32_t result) {
    notifier.Notify("Error JDEGetSetProcInfo returned: " + std::to_string(result), {});
}

std::optional<bool> ToggleTracing(JDEGetSetProcInfoFn procInfo, std::uint32_t pid,
                                  INotifier& notifier) {
    ProcInfoBuffers buffers;
    const std::int32_t result = buffers.Call(procInfo, pid, kProcInfoToggleTrace);
    if (result != 0) {
        TellProcInfoError(notifier, result);
        return std::nullopt;
    }
    return buffers.m_tracing != 0;
}

bool ClearCaches(JDEClearCacheProcessorFn clear, std::uint32_t pid, INotifier& notifier) {
    const std::int32_t result = clear(pid, 1);
    if (result == 0) return true;
    notifier.Notify("Error JDEClearCache returned: " + std::to_string(result), {});
    return false;
}

bool CacheExists(JDECacheFetchProcessorFn fetch, std::uint32_t pid, const std::string& handleText) {
    const std::optional<std::uint64_t> handle = ParseCacheHandle(handleText);
    if (!handle) return false;
    constexpr std::int32_t kProbeBytes = 100;
    std::vector<unsigned char> record(kProbeBytes, 0);
    std::uint64_t cursor = 0;
    return fetch(pid, *handle, &cursor, record.data(), kProbeBytes, kCacheCheck) == 0;
}

}  // namespace sondar
