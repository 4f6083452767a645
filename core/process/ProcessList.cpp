/*
 * Turns a snapshot of the running processes into the rows of the pane, keeping one entry per
 * watched pid between refreshes. Refresh marks the entries unseen, takes over the selection, has
 * AskAgent update the entry of each watched process, and at the end drops those still unseen. Rows
 * are copied from the entries, so they stay valid after an entry goes.
 */
#include "process/ProcessList.h"

#include "platform/File.h"
#include "text/Cp1252.h"

#include <algorithm>

namespace sondar {

bool IsWatched(const std::vector<tagTraceApp>& apps, const std::string& imageName) {
    return std::any_of(apps.begin(), apps.end(), [&imageName](const tagTraceApp& app) {
        return app.m_enabled && EqualsNoCase(app.m_imageName, imageName);
    });
}

std::string GroupThousands(std::int64_t value) {
    const std::string digits = std::to_string(value);
    const std::size_t sign = value < 0 ? 1 : 0;
    std::string out = digits.substr(0, sign);
    for (std::size_t i = sign; i < digits.size(); ++i) {
        // A comma goes where a multiple of three digits remains, but never first: 1234567 gets one
        // with 6 and with 3 digits left, and -123 gets none after its sign.
        if (i > sign && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string DescribeFailure(const ProcessFailure& failure) {
    return "Process " + std::to_string(failure.m_pid) + " (" + failure.m_imageName +
           ") cannot be read: " + AgentResultText(failure.m_result) +
           " (JDEGetSetProcInfo returned " + std::to_string(failure.m_result) + ")";
}

// The pointer holds only until a Refresh drops or replaces the entry.
const ProcessEntry* CProcessList::Find(std::uint32_t pid) const {
    const auto it = m_entries.find(pid);
    return it == m_entries.end() ? nullptr : it->second.get();
}

std::vector<ProcessRow> CProcessList::Refresh(const std::vector<ProcessImage>& processes,
                                              const std::vector<tagTraceApp>& apps,
                                              const AgentFunctions& agent,
                                              const std::vector<std::uint32_t>& selected) {
    m_newFailures.clear();
    for (auto& [pid, entry] : m_entries) {
        entry->m_seen = false;
        entry->m_selected = false;
    }
    // Looked up with find, since operator[] would leave a null slot for an unknown pid and the
    // final sweep dereferences every slot.
    for (std::uint32_t pid : selected)
        if (auto it = m_entries.find(pid); it != m_entries.end()) it->second->m_selected = true;

    std::vector<ProcessRow> rows;
    for (const ProcessImage& process : processes) {
        if (process.m_pid == 0 || !IsWatched(apps, process.m_imageName)) continue;
        // A new pid gets a null slot here, which must be filled before the loop moves on.
        auto& slot = m_entries[process.m_pid];
        // A pid used again is another process: nothing of the ended one carries over.
        if (slot && slot->m_startTime != process.m_startTime) slot.reset();
        if (!slot) {
            slot = std::make_unique<ProcessEntry>();
            slot->m_pid = process.m_pid;
            slot->m_startTime = process.m_startTime;
            slot->m_imageName = process.m_imageName;
        }
        ProcessEntry& entry = *slot;
        entry.m_seen = true;
        AskAgent(entry, agent);
        // Without the agent there is no path to open, only the word in its place.
        const std::int64_t size =
            agent.m_procInfo == nullptr ? -1 : platform::WritableFileSize(entry.m_debugFile);
        // After a failed read the path, user, environment and tracing are those of the last good
        // one; the failure code marks such a row.
        rows.push_back({entry.m_pid, process.m_imageName, entry.m_tracing, entry.m_debugFile,
                        GroupThousands(size), entry.m_user, entry.m_environment, entry.m_selected,
                        entry.m_failure});
    }
    // Covers processes that ended and those no longer watched; one that returns starts afresh, so
    // its failure is told again.
    std::erase_if(m_entries, [](const auto& item) { return !item.second->m_seen; });
    return rows;
}

void CProcessList::AskAgent(ProcessEntry& entry, const AgentFunctions& agent) {
    if (agent.m_procInfo == nullptr) {
        entry.m_debugFile = kUndetermined;
        return;
    }
    ProcInfoBuffers buffers;
    const std::int32_t result = buffers.Call(agent.m_procInfo, entry.m_pid, kProcInfoReadDebug);
    entry.m_failure = result;
    if (result != 0) {
        // The entry keeps what an earlier refresh learnt; the failure is told
        // once, however many refreshes meet it.
        if (!entry.m_reported) m_newFailures.push_back({entry.m_pid, entry.m_imageName, result});
        entry.m_reported = true;
        return;
    }
    // An answer rearms the report: fail, fail, answer, fail is told twice, at the first and the
    // last failure.
    entry.m_reported = false;
    // Converted before the sign-on call below, which is handed the same buffers.
    entry.m_debugFile = Utf16ToUtf8(buffers.m_debugFile, kAgentDebugFileUnits);
    if (entry.m_user.empty()) {
        // The sign-on is asked for until it is known; a failure just leaves it empty.
        buffers.Call(agent.m_procInfo, entry.m_pid, kProcInfoReadSignOn);
        entry.m_user = Utf16ToUtf8(buffers.m_user, kAgentUserUnits);
        entry.m_environment = Utf16ToUtf8(buffers.m_environment, kAgentEnvironmentUnits);
    }
    entry.m_tracing = buffers.m_tracing != 0;
}

}  // namespace sondar
