#pragma once
// Tool tips for the cells a view cuts short: hovering a label that does not
// fit in the visible part of its cell shows it whole. Cells shown whole get
// no tip.

class QAbstractItemView;
class QModelIndex;

namespace sondar::gui {

// Watches the view's viewport for tool tip requests; lives as long as the view.
void ShowCutTextTips(QAbstractItemView& view);

// Whether the view shows the cell's text only in part.
bool IsTextCut(const QAbstractItemView& view, const QModelIndex& index);

}  // namespace sondar::gui
