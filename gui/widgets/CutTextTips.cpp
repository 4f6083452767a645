/*
 * Shows a cell's whole text as a tool tip, but only while the cell cuts it. An event filter on the
 * view's viewport takes each tool tip request, finds the cell under the mouse and compares the
 * width its delegate asks for with the width on screen. The filter is a child of the view, which
 * therefore deletes it.
 */
#include "widgets/CutTextTips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include <algorithm>

namespace sondar::gui {

namespace {

// A message can be a whole SQL statement: the tip wraps it and stops somewhere.
constexpr int kLongestTip = 2000;
constexpr int kWrapsAfter = 120;

QString TipText(const QString& text) {
    QString shown = text.left(kLongestTip);
    if (text.size() > kLongestTip) shown += QChar(0x2026);
    if (shown.size() <= kWrapsAfter) return shown;
    // Plain tips do not wrap, so long text goes out as rich text; escaping keeps a "<" of the
    // message from being read as markup.
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(shown.toHtmlEscaped());
}

class CCutTextTips final : public QObject {
public:
    explicit CCutTextTips(QAbstractItemView& view)
        : QObject(&view), m_view(view), m_viewport(view.viewport()) {
        m_viewport->installEventFilter(this);
    }

    // The viewport is compared by address: its events still come while the
    // view is being taken apart.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_viewport || event->type() != QEvent::ToolTip) return false;
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_view.indexAt(help->pos());
        if (!index.isValid() || !IsTextCut(m_view, index)) {
            // Consuming the event here too keeps the view from answering with a tip of its own.
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(help->globalPos(), TipText(index.data().toString()), m_view.viewport(),
                           m_view.visualRect(index));
        return true;
    }

private:
    QAbstractItemView& m_view;
    QObject* m_viewport;
};

}  // namespace

bool IsTextCut(const QAbstractItemView& view, const QModelIndex& index) {
    if (index.data().toString().isEmpty()) return false;
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.decorationSize = view.iconSize();
    const int needed = view.itemDelegateForIndex(index)->sizeHint(option, index).width();
    const QRect cell = view.visualRect(index);
    // Only the part inside the viewport counts: a cell from 150 to 249 in a viewport 200 wide has
    // 199 - 150 + 1 = 50 visible pixels.
    const int visible =
        std::min(cell.right(), view.viewport()->width() - 1) - std::max(cell.left(), 0) + 1;
    return needed > visible;
}

void ShowCutTextTips(QAbstractItemView& view) {
    new CCutTextTips(view);
}

}  // namespace sondar::gui
