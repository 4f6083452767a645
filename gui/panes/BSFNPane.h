#pragma once
// "BSFN Calls": one row per business function the selection called, with its
// call count and total, shortest, longest and average time. Rows lead nowhere.

#include "panes/ResultPane.h"

#include <cstdint>

namespace sondar {
class CBSFNAnalysis;
}

namespace sondar::gui {

class CBSFNPane final : public CResultPane {
    Q_OBJECT
public:
    CBSFNPane(const QFont& headerFont, QWidget* parent);

    // Rows in the order the analysis keeps its functions.
    void Fill(const CBSFNAnalysis& analysis);
};

// Microseconds as seconds, "%08.6f" of the single-precision quotient.
QString SecondsText(std::uint64_t micros);

}  // namespace sondar::gui
