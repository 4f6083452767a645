#pragma once
// The one place that gives every list and tree of the program its common
// behaviour, so views differ only in their models.

#include <QFont>
#include <QModelIndex>
#include <QPoint>

#include <string>
#include <vector>

class QContextMenuEvent;
class QToolButton;
class QTreeView;
class QWidget;

namespace sondar::gui {

// A report list: whole-row single selection kept visible, uniform rows,
// header click sorting, no expand buttons. `widths` sets the columns.
void SetUpListView(QTreeView& view, const std::vector<int>& widths);
// Every column but the last as wide as its title and the rows it shows
// need, at least its width in `narrowest` (when given) and at most `widest`
// pixels; the last one takes the rest of the width. Hidden columns stay so.
void FitColumns(QTreeView& view, int widest, const std::vector<int>& narrowest = {});
// A tree with expand buttons and lines.
void SetUpTreeView(QTreeView& view);

// Where a context menu points: the row under the mouse, or the current row
// when the menu key asked; `at` becomes the place to open the menu.
QModelIndex MenuTarget(const QTreeView& view, const QContextMenuEvent& event, QPoint& at);

// A small drop-down arrow button that opens its own (empty) menu.
QToolButton* MenuButton(QWidget& parent, const QString& objectName, const QString& tooltip);

// The text font of the settings: the face (cut to 31 characters, as the
// face-name limit of the program's files) at a cell height in pixels.
QFont SettingsFont(const std::string& faceName, int height);

}  // namespace sondar::gui
