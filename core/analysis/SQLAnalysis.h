#pragma once
// SQL statement counts per table and verb of one process, thread or JAS user.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/FrontList.h"
#include "base/LogDetail.h"
#include "base/RecentCache.h"

namespace sondar {

class CSQLAnalysis {
public:
    class CSQLTable {
    public:
        std::string m_name;  // as the first statement that named it spelled it
        std::int32_t m_selects = 0;
        std::int32_t m_inserts = 0;
        std::int32_t m_updates = 0;
        std::int32_t m_deletes = 0;
    };

    CSQLAnalysis() = default;
    CSQLAnalysis(const CSQLAnalysis&) = delete;
    CSQLAnalysis& operator=(const CSQLAnalysis&) = delete;

    // Counts one SqlStatement entry; any other kind is ignored.
    void AddEntry(const CLogDetail* entry);

    std::vector<CSQLTable> m_tables;  // in the order first seen
    // Filled by the log readers: statements longer than the threshold, newest first.
    FrontList<CLogDetail*> m_longStatements;

private:
    // The record of each upper-cased name, and of each name's storage, with a
    // small cache in front as a few tables take most statements.
    std::unordered_map<std::string, std::size_t> m_byName;
    std::unordered_map<const char*, std::size_t> m_byStorage;
    using Recent = std::pair<const char*, std::size_t>;  // a name's storage, its record
    RecentCache<Recent, 64> m_recent;
    std::size_t Lookup(std::string_view table);  // the record of a name, made on first sight
};

}  // namespace sondar
