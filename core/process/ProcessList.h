#pragma once
// The JDE processes list: which running processes are watched JDE programs,
// what the process agent says about each, and the rows the pane shows. The
// entries live across refreshes, so a process' user and environment are asked
// for only until they are known and the selection follows the process id. A
// process the agent cannot read is reported once, not at every refresh.

#include "process/AgentFunctions.h"
#include "process/ProcessImages.h"
#include "shell/SondarSettings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sondar {

struct ProcessEntry {
    std::uint32_t m_pid = 0;
    std::uint64_t m_startTime = 0;  // with the pid, which process this is
    std::string m_imageName;        // as first seen
    std::string m_debugFile;        // "Undetermined" without the agent
    std::string m_user;
    std::string m_environment;
    bool m_tracing = false;
    bool m_seen = true;
    bool m_selected = false;
    std::int32_t m_failure = 0;  // the agent's result of the last read, 0 when it answered
    bool m_reported = false;     // that failure was reported
};

// A process whose read failed for the first time since it started or last answered.
struct ProcessFailure {
    std::uint32_t m_pid = 0;
    std::string m_imageName;
    std::int32_t m_result = 0;
};

// One row of the list, its texts as the columns show them.
struct ProcessRow {
    std::uint32_t m_pid = 0;
    std::string m_imageName;
    bool m_tracing = false;
    std::string m_debugFile;
    std::string m_fileSize;  // grouped by thousands, "-1" when the file does not open
    std::string m_user;
    std::string m_environment;
    bool m_selected = false;     // the row was selected when the refresh began
    std::int32_t m_failure = 0;  // the agent's result when it could not read the process
};

inline constexpr const char* kUndetermined = "Undetermined";

class CProcessList {
public:
    // One refresh over the given processes (in their order): the rows of the
    // watched ones; `selected` names the process ids of the rows selected now.
    // A failing read shows in its row each time and among NewFailures() once.
    std::vector<ProcessRow> Refresh(const std::vector<ProcessImage>& processes,
                                    const std::vector<tagTraceApp>& apps,
                                    const AgentFunctions& agent,
                                    const std::vector<std::uint32_t>& selected);

    const ProcessEntry* Find(std::uint32_t pid) const;
    std::size_t Size() const { return m_entries.size(); }
    // The processes whose read failed in the last refresh and not before.
    const std::vector<ProcessFailure>& NewFailures() const { return m_newFailures; }

private:
    void AskAgent(ProcessEntry& entry, const AgentFunctions& agent);

    std::vector<ProcessFailure> m_newFailures;
    std::map<std::uint32_t, std::unique_ptr<ProcessEntry>> m_entries;
};

// True when an enabled entry of `apps` names the image, whatever the case; a
// matching disabled entry does not end the search.
bool IsWatched(const std::vector<tagTraceApp>& apps, const std::string& imageName);

// "Process 4242 (activconsole.exe) cannot be read: no agent answers for it
// (JDEGetSetProcInfo returned 2)"
std::string DescribeFailure(const ProcessFailure& failure);

// "1,234,567"; a negative number keeps its sign before the groups.
std::string GroupThousands(std::int64_t value);

}  // namespace sondar
