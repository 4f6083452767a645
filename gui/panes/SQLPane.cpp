/*
 * Turns the per-table counts of an SQL analysis into rows of a sortable list. Fill builds the
 * display texts and the sort keys side by side, replaces the stored rows in one call and then lets
 * Filled restore the chosen sort.
 */
#include "panes/SQLPane.h"

#include "analysis/SQLAnalysis.h"
#include "models/Cp1252Text.h"

namespace sondar::gui {

namespace {
using Key = CResultModel::Key;
const ResultPaneLayout kLayout{kSqlPane,
                               "SQL Table Access",
                               "SQLTableAccessPane",
                               true,
                               false,
                               {{"Table", 200, Key::Text},
                                {"Selects", 70, Key::Signed},
                                {"Inserts", 70, Key::Signed},
                                {"Updates", 70, Key::Signed},
                                {"Deletes", 70, Key::Signed}}};

// Widens through the signed 64-bit type so that the sign fills the whole key: -1 becomes
// 0xFFFFFFFFFFFFFFFF, not 0x00000000FFFFFFFF.
std::uint64_t SignedKey(std::int32_t value) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
}
}  // namespace

CSQLPane::CSQLPane(const QFont& headerFont, QWidget* parent)
    : CResultPane(kLayout, headerFont, parent) {}

void CSQLPane::Fill(const CSQLAnalysis& analysis) {
    std::vector<CResultModel::Row> rows;
    rows.reserve(analysis.m_tables.size());
    for (const CSQLAnalysis::CSQLTable& table : analysis.m_tables) {
        CResultModel::Row row;
        row.m_texts = {FromCp1252(table.m_name), QString::number(table.m_selects),
                       QString::number(table.m_inserts), QString::number(table.m_updates),
                       QString::number(table.m_deletes)};
        // Texts and keys must both follow the column order of kLayout. The name's key is a mere 0
        // because its column is declared Key::Text.
        row.m_keys = {0, SignedKey(table.m_selects), SignedKey(table.m_inserts),
                      SignedKey(table.m_updates), SignedKey(table.m_deletes)};
        rows.push_back(std::move(row));
    }
    Rows()->SetRows(std::move(rows));
    Filled();
}

}  // namespace sondar::gui
