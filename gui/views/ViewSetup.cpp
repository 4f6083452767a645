/*
 * Holds the view setup and menu helpers that the panes and views share. SetUpListView gives a list
 * its behaviour and first widths, and FitColumns later adapts those widths to the rows. MenuTarget
 * lets mouse and keyboard menus go through the same code. The functions keep no state between
 * calls; they work on the widgets passed in or return new objects.
 */
#include "views/ViewSetup.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace sondar::gui {

// The view needs its model before this call, because the header has no sections to size without
// one.
void SetUpListView(QTreeView& view, const std::vector<int>& widths) {
    view.setRootIsDecorated(false);
    view.setItemsExpandable(false);
    view.setUniformRowHeights(true);
    view.setAllColumnsShowFocus(true);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    // Enabling this sorts at once by the header's current section, which is why the indicator is
    // moved to -1 only afterwards.
    view.setSortingEnabled(true);
    view.header()->setSortIndicatorShown(true);
    // Rows come in fill order; only a header click sorts.
    view.header()->setSortIndicator(-1, Qt::AscendingOrder);
    view.header()->setStretchLastSection(false);
    for (std::size_t i = 0; i < widths.size(); ++i)
        view.setColumnWidth(int(i), widths[i]);
}

void FitColumns(QTreeView& view, int widest, const std::vector<int>& narrowest) {
    QHeaderView& header = *view.header();
    header.setStretchLastSection(true);
    // Stops before the last column, which stretches over the remaining width.
    for (int column = 0; column + 1 < header.count(); ++column) {
        if (header.isSectionHidden(column)) continue;
        // Asked through the base, where it is public; the tree's own answer comes back.
        const int rows = static_cast<const QAbstractItemView&>(view).sizeHintForColumn(column);
        int needed = std::max(rows, header.sectionSizeHint(column));
        if (std::size_t(column) < narrowest.size()) needed = std::max(needed, narrowest[column]);
        // The upper limit wins over the least width. With a limit of 360, rows needing 90 and a
        // least width of 120 give 120, rows needing 500 give 360, and so would a least width of
        // 600.
        view.setColumnWidth(column, std::min(needed, widest));
    }
}

void SetUpTreeView(QTreeView& view) {
    view.setHeaderHidden(true);
    view.setUniformRowHeights(true);
    view.setRootIsDecorated(true);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
}

QModelIndex MenuTarget(const QTreeView& view, const QContextMenuEvent& event, QPoint& at) {
    if (event.reason() == QContextMenuEvent::Mouse) {
        at = event.globalPos();
        return view.indexAt(event.pos());
    }
    // A menu opened by keyboard belongs to the current row and appears at its centre. As with a
    // click on empty space, the index may be invalid, so callers have to check it.
    const QModelIndex current = view.currentIndex();
    at = view.viewport()->mapToGlobal(view.visualRect(current).center());
    return current;
}

QToolButton* MenuButton(QWidget& parent, const QString& objectName, const QString& tooltip) {
    auto* button = new QToolButton(&parent);
    button->setObjectName(objectName);
    button->setArrowType(Qt::DownArrow);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolTip(tooltip);
    // The menu starts empty for the caller to fill through menu(). It is a child of the button,
    // and the button of `parent`, so Qt deletes both with the parent.
    button->setMenu(new QMenu(button));
    return button;
}

QFont SettingsFont(const std::string& faceName, int height) {
    QFont font(QString::fromStdString(faceName).left(31));
    // Pixel sizes must be above zero, so such a height leaves the font at its default size.
    if (height <= 0) return font;
    // The height is the whole character cell, ascent and descent, in pixels:
    // the largest pixel size whose lines fit in it.
    int size = height;
    font.setPixelSize(size);
    // Line height usually exceeds the pixel size, so the search starts at the height and steps
    // down: if 16 gives lines of 19 and 13 is the first to give 16 or less, 13 is used. It ends at
    // 1 even if that is still too tall.
    while (size > 1 && QFontMetrics(font).height() > height)
        font.setPixelSize(--size);
    return font;
}

}  // namespace sondar::gui
