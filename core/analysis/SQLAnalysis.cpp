#include "analysis/SQLAnalysis.h"

#include <cstdint>

#include "text/Cp1252.h"

namespace sondar {

std::size_t CSQLAnalysis::Lookup(std::string_view table) {
    if (auto known = m_byStorage.find(table.data());
        known != m_byStorage.end() && m_tables[known->second].m_name.size() == table.size()) {
        return known->second;
    }
    auto [byName, added] = m_byName.try_emplace(ToUpper(table), m_tables.size());
    if (added) m_tables.push_back({std::string(table)});
    m_byStorage[table.data()] = byName->second;
    return byName->second;
}

void CSQLAnalysis::AddEntry(const CLogDetail* entry) {
    if (entry->m_kind != EntryKind::SqlStatement) return;
    const std::string_view table = entry->SqlTable();
    // Names that differ only in case never both get a record, so at most one
    // record matches: the one filed under the upper-cased name. Interned names
    // repeat their storage, so a name seen before is not even folded again.
    const auto hash = reinterpret_cast<std::uintptr_t>(table.data()) >> 2;
    const auto isTable = [&](const Recent& r) {
        return r.first == table.data() && r.second < m_tables.size() &&
               m_tables[r.second].m_name.size() == table.size();
    };
    const std::size_t hit =
        m_recent.Get(hash, isTable,
                     [&] {
                         return Recent{table.data(), Lookup(table)};
                     })
            .second;
    CSQLTable& record = m_tables[hit];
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
