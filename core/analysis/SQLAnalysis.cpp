#include "analysis/SQLAnalysis.h"

#include <cstdint>

#include "text/Cp1252.h"

namespace sondar {

void CSQLAnalysis::AddEntry(const CLogDetail* entry) {
    if (entry->m_kind != EntryKind::SqlStatement) return;
    const std::string_view table = entry->SqlTable();
    // Names that differ only in case never both get a record, so at most one
    // record matches: the one filed under the upper-cased name. Interned names
    // repeat their storage, so a name seen before is not even folded again.
    auto& recent = m_recent[(reinterpret_cast<std::uintptr_t>(table.data()) >> 2) % kRecent];
    if (recent.first == table.data() && recent.second < m_tables.size() &&
        m_tables[recent.second].m_name.size() == table.size()) {
        m_lastHit = recent.second;
    } else if (auto known = m_byStorage.find(table.data());
               known != m_byStorage.end() &&
               m_tables[known->second].m_name.size() == table.size()) {
        m_lastHit = known->second;
        recent = {table.data(), m_lastHit};
    } else {
        auto [byName, added] = m_byName.try_emplace(ToUpper(table), m_tables.size());
        if (added) m_tables.push_back({std::string(table)});
        m_lastHit = byName->second;
        m_byStorage[table.data()] = m_lastHit;
        recent = {table.data(), m_lastHit};
    }
    CSQLTable& record = m_tables[m_lastHit];
    switch (entry->m_sqlVerb) {
        case 1:
            ++record.m_selects;
            break;
        case 2:
            ++record.m_updates;
            break;
        case 3:
            ++record.m_inserts;
            break;
        case 4:
            ++record.m_deletes;
            break;
        default:
            break;
    }
}

}  // namespace sondar
