/*
 * Sets up a dock widget that can be closed, moved, floated and docked on any side, and keeps its
 * id.
 */
#include "panes/Pane.h"

namespace sondar::gui {

CPane::CPane(int paneId, const QString& caption, const QString& objectName, QWidget* parent)
    : QDockWidget(caption, parent), m_paneId(paneId) {
    setObjectName(objectName);
    setFeatures(DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
}

}  // namespace sondar::gui
