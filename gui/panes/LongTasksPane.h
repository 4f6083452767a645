#pragma once
// "Long Tasks": the BSFN calls and SQL statements of the selection that took
// longer than the threshold, longest first.

#include "panes/EntryListPane.h"

namespace sondar {
class CBSFNAnalysis;
class CSQLAnalysis;
}  // namespace sondar

namespace sondar::gui {

class CLongTasksPane final : public CEntryListPane {
    Q_OBJECT
public:
    CLongTasksPane(const QFont& headerFont, QWidget* parent);

    // The long calls, then the long statements (analyses of `model`), then
    // sorted by "Duration" descending with the mark shown; equal durations
    // keep that order.
    void Fill(std::shared_ptr<const CLogModel> model, const CBSFNAnalysis& bsfn,
              const CSQLAnalysis& sql);
};

}  // namespace sondar::gui
