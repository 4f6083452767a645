#pragma once
// A dockable pane of the main frame: its caption, pane id and fixed object
// name (the layout store finds it by that name).

#include <QDockWidget>

namespace sondar::gui {

// Pane ids.
enum PaneId : int {
    kProcessesPane = 311,
    kRawDataPane = 312,
    kFindPane = 313,
    kSqlPane = 314,
    kCachePane = 315,
    kBsfnPane = 316,
    kLongTasksPane = 317,
    kErrorsPane = 318,
    kTimingGapsPane = 319,
    kTimelinePane = 320,
};

class CPane : public QDockWidget {
    Q_OBJECT
public:
    CPane(int paneId, const QString& caption, const QString& objectName, QWidget* parent);

    int PaneId() const { return m_paneId; }

private:
    int m_paneId;
};

}  // namespace sondar::gui
