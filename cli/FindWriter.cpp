/*
 * Lists the hits of a search as a text table, followed by their count. Both public functions go
 * through Write(), so a search without hits takes the same path as one with them.
 */
#include "FindWriter.h"

#include <vector>

#include "TextTable.h"
#include "export/Output.h"
#include "model/FindEntries.h"
#include "model/LogModel.h"

namespace sondar::cli {
namespace {

using Align = TextTable::Align;

void Write(const CLogModel& doc, const std::vector<CLogDetail*>& hits, Output& out) {
    // A JAS log has no threads to show: the list hides that column.
    const bool jas = doc.m_format == 1;
    TextTable table(jas ? std::vector<TextTable::Column>{{"User"}, {"Message"}}
                        : std::vector<TextTable::Column>{
                              {"Process", Align::Right}, {"Thread", Align::Right}, {"Message"}});
    // Each row needs as many cells as the columns chosen above: two for a JAS log, three
    // otherwise.
    for (const CLogDetail* hit : hits) {
        FindColumns columns = FindHitColumns(doc, *hit);
        if (jas) {
            table.AddRow({std::move(columns.source), std::string(columns.message)});
        } else {
            table.AddRow({std::move(columns.source), std::move(columns.thread),
                          std::string(columns.message)});
        }
    }
    table.Write(out, "");
    out.Format("%zu %s found\n", hits.size(), hits.size() == 1 ? "entry" : "entries");
}

}  // namespace

void WriteFindHits(const CLogModel& doc, std::string_view text, Output& out) {
    Write(doc, FindEntries(doc, text), out);
}

void WriteNoHits(const CLogModel& doc, Output& out) {
    // The empty list skips the row loop and ends with "0 entries found".
    Write(doc, {}, out);
}

}  // namespace sondar::cli
