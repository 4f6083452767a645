#pragma once
// The entries and analyses of one JAS user.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/BSFNAnalysis.h"
#include "analysis/SQLAnalysis.h"
#include "base/FrontList.h"
#include "base/LogDetail.h"
#include "shell/AnalysisSettings.h"

namespace sondar {

class CJASUser {
public:
    CJASUser(std::string name, const AnalysisSettings& settings)
        : m_name(std::move(name)), m_bsfnAnalysis(settings) {}
    CJASUser(const CJASUser&) = delete;
    CJASUser& operator=(const CJASUser&) = delete;

    std::string m_name;
    std::uint32_t m_number = 0;          // in order of first appearance: the owner its entries name
    std::vector<CLogDetail*> m_entries;  // file order
    FrontList<CLogDetail*> m_errors;     // warnings and severe entries, newest first
    CSQLAnalysis m_sqlAnalysis;
    CBSFNAnalysis m_bsfnAnalysis;
    CLogDetail* m_pendingSql = nullptr;   // waits for the user's next entry
    CLogDetail* m_pendingCall = nullptr;  // waits for the user's next entry
};

}  // namespace sondar
