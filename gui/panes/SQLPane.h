#pragma once
// "SQL Table Access": one row per table the selection touched, with its
// select, insert, update and delete counts. Rows lead nowhere.

#include "panes/ResultPane.h"

namespace sondar {
class CSQLAnalysis;
}

namespace sondar::gui {

class CSQLPane final : public CResultPane {
    Q_OBJECT
public:
    CSQLPane(const QFont& headerFont, QWidget* parent);

    // Rows in the order the tables were first seen.
    void Fill(const CSQLAnalysis& analysis);
};

}  // namespace sondar::gui
