#pragma once
// The JDE processes list: which running processes are watched JDE programs,
// what the process agent says about each, and the rows the pane shows. The
// entries live across refreshes, so a process' user and environment are asked
// for only until they are known and the selection follows the process id.

#include "process/AgentFunctions.h"
#include "process/ProcessImages.h"
#include "shell/Settings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sondar {

class INotifier;

struct ProcessEntry {
    std::uint32_t m_pid = 0;
    std::string m_imageName;  // as first seen
    std::string m_debugFile;  // "Undetermined" without the agent
    std::string m_user;
    std::string m_environment;
    bool m_tracing = false;
    bool m_seen = true;
    bool m_selected = false;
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
    bool m_selected = false;  // the row was selected when the refresh began
};

inline constexpr const char* kUndetermined = "Undetermined";

class CProcessList {
public:
    explicit CProcessList(INotifier& notifier) : m_notifier(notifier) {}

    // One refresh over the given processes (in their order): the rows of the
    // watched ones; `selected` names the process ids of the rows selected now.
    // Every failing agent call is told to the notifier at once.
    std::vector<ProcessRow> Refresh(const std::vector<ProcessImage>& processes,
                                    const std::vector<tagTraceApp>& apps,
                                    const AgentFunctions& agent,
                                    const std::vector<std::uint32_t>& selected);

    const ProcessEntry* Find(std::uint32_t pid) const;
    std::size_t Size() const { return m_entries.size(); }

private:
    void AskAgent(ProcessEntry& entry, const AgentFunctions& agent);

    INotifier& m_notifier;
    std::map<std::uint32_t, std::unique_ptr<ProcessEntry>> m_entries;
};

// True when an enabled entry of `apps` names the image, whatever the case; a
// matching disabled entry does not end the search.
bool IsWatched(const std::vector<tagTraceApp>& apps, const std::string& imageName);

// "1,234,567"; a negative number keeps its sign before the groups.
std::string GroupThousands(std::int64_t value);

}  // namespace sondar
