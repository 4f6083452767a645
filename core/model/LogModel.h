#pragma once
// The model of one loaded log: its entries, processes, threads and JAS users,
// what format detection found, and the texts the entries point into. A load
// builds it; once done it is published as a shared const value that does not
// change again, and whatever shows it holds it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/IdTable.h"
#include "base/LogDetail.h"
#include "base/TextStore.h"
#include "model/EntryList.h"
#include "model/ExtraPool.h"
#include "model/JasUser.h"
#include "model/Process.h"
#include "shell/AnalysisSettings.h"

namespace sondar {

// Where an entry is shown: its thread (kernel logs) or its JAS user, and its
// position in that owner's m_entries, or kNoPosition when it was not kept there.
struct EntryOwner {
    static constexpr std::uint32_t kNoPosition = CLogDetail::kNone;
    const CThread* thread = nullptr;
    const CJASUser* user = nullptr;
    std::uint32_t position = kNoPosition;
};

class CLogModel {
public:
    // The settings are the load's own copy: a change made while it runs cannot reach it.
    explicit CLogModel(const AnalysisSettings& settings = {});
    // Processes with their threads first, then the timing gaps, the entries and the users.
    ~CLogModel();
    CLogModel(const CLogModel&) = delete;
    CLogModel& operator=(const CLogModel&) = delete;

    const AnalysisSettings& Settings() const { return m_settings; }
    TextArena& Texts() { return m_texts; }
    TextPool& Pool() { return m_pool; }
    ExtraPool& Extras() { return m_extras; }

    // The entry's thread or JAS user and its position there, in constant time.
    EntryOwner OwnerOf(const CLogDetail& entry) const;
    // The process of a process id; null when the log has none.
    const CProcess* ProcessOf(std::uint32_t pid) const;
    // Called once the last entry is filed: builds the lookups OwnerOf uses.
    void IndexProcesses();

    EntryList m_entries;
    std::vector<std::unique_ptr<CProcess>> m_processes;  // in order of first appearance
    // JAS users in name order.
    std::map<std::string, std::unique_ptr<CJASUser>, std::less<>> m_jasUsers;
    // JAS users by number (order of first appearance), the owner an entry names.
    std::vector<CJASUser*> m_usersByNumber;
    std::vector<CLogDetail*> m_timingGaps;
    std::uint32_t m_format = 0;  // 0 kernel debug log, 1 JAS log
    std::string m_logPath;
    // How the log was packed ("gzip", "zip", ...); empty for a plain file,
    // the one kind that can be written to or cleared.
    std::string m_packing;
    std::string m_processName;
    std::uint32_t m_pidFilter = 0;  // 0 keeps every line
    bool m_hasUbe = false;
    std::uint32_t m_headerStyle = 0;  // 0 after "**", 1 after "-"
    std::int32_t m_messageColumn = 0;
    std::int32_t m_tabCount = 0;

private:
    AnalysisSettings m_settings;
    TextArena m_texts;
    TextPool m_pool{m_texts};
    ExtraPool m_extras;
    IdTable m_processByPid;  // positions in m_processes
};

}  // namespace sondar
