#include "model/FindEntries.h"

#include "model/LogModel.h"
#include "text/Cp1252.h"

namespace sondar {

std::vector<CLogDetail*> FindEntries(const CLogModel& doc, std::string_view text) {
    const std::string needle = ToUpper(text);
    std::vector<CLogDetail*> hits;
    std::string folded;  // reused, so a search allocates once rather than per entry
    for (CLogDetail* e : doc.m_entries) {
        if (e->m_kind == EntryKind::Plain) continue;
        const std::string_view message = e->m_message.view();
        if (message.size() < needle.size()) continue;
        folded.assign(message);
        for (char& c : folded)
            c = UpperChar(c);
        if (folded.find(needle) != std::string::npos) hits.push_back(e);
    }
    return hits;
}

FindColumns FindHitColumns(const CLogModel& doc, const CLogDetail& hit) {
    FindColumns columns;
    columns.source = doc.m_format == 1 ? std::string(hit.JasUser()) : std::to_string(hit.m_pid);
    columns.thread = std::to_string(hit.m_tid);
    columns.message = hit.m_message.view();
    return columns;
}

}  // namespace sondar
