#pragma once
// "Errors/Warnings": the error and warning entries of the selection, the
// last of the list on top, each with its error type.

#include "base/FrontList.h"
#include "panes/EntryListPane.h"

#include <vector>

namespace sondar::gui {

class CErrorPane final : public CEntryListPane {
    Q_OBJECT
public:
    CErrorPane(const QFont& headerFont, QWidget* parent);

    // A process' or thread's list, or a JAS user's, of `model`, walked front
    // to back, each row going in at the top.
    void Fill(std::shared_ptr<const CLogModel> model, const std::vector<CLogDetail*>& errors);
    void Fill(std::shared_ptr<const CLogModel> model, const FrontList<CLogDetail*>& errors);
};

}  // namespace sondar::gui
