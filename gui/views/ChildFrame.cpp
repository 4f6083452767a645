/*
 * Sets the thread tree beside the detail view and passes the tree's width both ways: a drag of the
 * handle goes out as ThreadTreeWidthChosen, while FitThreadTree sets a width without emitting it,
 * since setSizes does not raise splitterMoved.
 */
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <algorithm>

namespace sondar::gui {

namespace {
constexpr int kInitialTreeWidth = 200;
}  // namespace

CChildFrame::CChildFrame(const QFont& detailFont, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent),
      m_threads(new CThreadView(this)),
      m_detail(new CDetailView(detailFont, this)) {
    setChildrenCollapsible(false);
    setSizes({kInitialTreeWidth, 100});
    setStretchFactor(1, 1);
    connect(this, &QSplitter::splitterMoved, this,
            [this] { emit ThreadTreeWidthChosen(ThreadTreeWidth()); });
}

int CChildFrame::ThreadTreeWidth() const {
    return sizes().value(0);
}

void CChildFrame::FitThreadTree(int chosen, int most) {
    int width = chosen;
    if (width <= 0) {
        // The widest label with its indentation and icon, the frame and a scroll bar.
        const QAbstractItemView& tree = *m_threads;
        width = tree.sizeHintForColumn(0) + 2 * m_threads->frameWidth() +
                m_threads->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
        width = std::max(width, kInitialTreeWidth);
    }
    // The floor of 50 is applied last: 500 chosen with at most 300 gives 300, and 20 chosen gives
    // 50.
    width = std::max(std::min(width, most), 50);
    // Asks for at least 100 pixels for the detail view, even while the splitter itself is
    // narrower.
    const int total = std::max(this->width(), width + 100);
    setSizes({width, total - width});
}

}  // namespace sondar::gui
