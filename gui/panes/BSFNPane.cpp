/*
 * Turns the per-function figures of a business function analysis into rows of a result list.
 * Fill() makes each row twice over, as texts to show and as raw numbers to sort by, then hands all
 * rows to the model in one go and calls Filled(). The column kinds in kLayout tell the model which
 * of the two to sort by.
 */
#include "panes/BSFNPane.h"

#include "analysis/BSFNAnalysis.h"
#include "models/Cp1252Text.h"
#include "models/EntryRowsModel.h"

namespace sondar::gui {

namespace {
using Key = CResultModel::Key;
// Fill() lists texts and keys by position, so a column added or moved here must be added or moved
// in both lists there.
const ResultPaneLayout kLayout{kBsfnPane,
                               "BSFN Calls",
                               "BSFNCallsPane",
                               true,
                               false,
                               {{"Business Function", 200, Key::Text},
                                {"Calls", 70, Key::Signed},
                                {"Total Time", 100, Key::Unsigned},
                                {"Shortest", 100, Key::Unsigned},
                                {"Longest", 100, Key::Unsigned},
                                {"Average", 100, Key::Unsigned}}};
}  // namespace

QString SecondsText(std::uint64_t micros) {
    // Single precision on purpose: long times lose their last digits as the figures always did.
    return FloatSecondsText(MicrosToSeconds(micros));
}

CBSFNPane::CBSFNPane(const QFont& headerFont, QWidget* parent)
    : CResultPane(kLayout, headerFont, parent) {}

void CBSFNPane::Fill(const CBSFNAnalysis& analysis) {
    std::vector<CResultModel::Row> rows;
    rows.reserve(analysis.m_functions.size());
    for (const auto& [name, function] : analysis.m_functions) {
        const auto calls = static_cast<std::int64_t>(function.m_instances.size());
        const std::uint64_t average = AverageMicros(function);
        CResultModel::Row row;
        row.m_texts = {FromCp1252(function.m_name),     QString::number(calls),
                       SecondsText(function.m_total),   SecondsText(function.m_shortest),
                       SecondsText(function.m_longest), SecondsText(average)};
        // Column 0 is a Text column and sorts by its text, so its key is a mere filler that keeps
        // the others aligned.
        row.m_keys = {0,
                      static_cast<std::uint64_t>(calls),
                      function.m_total,
                      function.m_shortest,
                      function.m_longest,
                      average};
        rows.push_back(std::move(row));
    }
    Rows()->SetRows(std::move(rows));
    Filled();
}

}  // namespace sondar::gui
