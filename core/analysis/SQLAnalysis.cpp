#include "analysis/SQLAnalysis.h"

#include "text/Cp1252.h"

namespace sondar {

void CSQLAnalysis::AddEntry(const CLogDetail* entry) {
    if (entry->m_kind != EntryKind::SqlStatement) return;
    const std::string_view table = entry->m_sqlTable.view();
    // Names that differ only in case never both get a record, so at most one
    // record matches and trying the last hit first finds the same one.
    if (m_lastHit >= m_tables.size() || !EqualsNoCase(m_tables[m_lastHit].m_name, table)) {
        m_lastHit = 0;
        while (m_lastHit < m_tables.size() && !EqualsNoCase(m_tables[m_lastHit].m_name, table)) {
            ++m_lastHit;
        }
        if (m_lastHit == m_tables.size()) m_tables.push_back({std::string(table)});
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
