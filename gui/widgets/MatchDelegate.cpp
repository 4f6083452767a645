/*
 * Paints cells whose text contains the search text in two passes: the style draws the item without
 * its text, then the text is drawn piece by piece with a coloured background behind each hit.
 * Cells without a hit, or with an empty search text, take the standard painting.
 */
#include "widgets/MatchDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace sondar::gui {

namespace {
const QColor kMarkBackground(255, 221, 87);
const QColor kMarkText(Qt::black);
}  // namespace

QList<std::pair<int, int>> CMatchDelegate::Occurrences(const QString& text, const QString& match) {
    QList<std::pair<int, int>> found;
    if (match.isEmpty()) return found;
    // The search resumes behind each hit, so hits do not overlap: "aa" in "aaaa" gives {0, 2} and
    // {2, 2}.
    for (qsizetype at = text.indexOf(match, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(match, at + match.size(), Qt::CaseInsensitive))
        found.append({int(at), int(match.size())});
    return found;
}

void CMatchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QList<std::pair<int, int>> marks = Occurrences(cell.text, m_match);
    if (marks.isEmpty()) {
        // Gets the untouched option, since the base class fills in its own copy.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString text = cell.text;
    // With the text empty the style draws only background, icon and selection. The text is put
    // back before the text rectangle is asked for, as that can depend on it.
    cell.text.clear();
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    cell.text = text;
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget)
                           .adjusted(style->pixelMetric(QStyle::PM_FocusFrameHMargin), 0, 0, 0);

    painter->save();
    painter->setClipRect(area);
    painter->setFont(cell.font);
    const QFontMetrics metrics(cell.font);
    const bool selected = cell.state & QStyle::State_Selected;
    const QColor plain = cell.palette.color(
        cell.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive,
        selected ? QPalette::HighlightedText : QPalette::Text);
    int x = area.left();
    int from = 0;
    // Draws one piece at x and moves x behind it, so pieces must come in text order: "abcb" with
    // match "b" is drawn as "a", "b", "c", "b", then an empty rest.
    auto draw = [&](int start, int length, bool marked) {
        const QString part = text.mid(start, length);
        const int width = metrics.horizontalAdvance(part);
        if (marked) painter->fillRect(QRect(x, area.top(), width, area.height()), kMarkBackground);
        painter->setPen(marked ? kMarkText : plain);
        painter->drawText(QRect(x, area.top(), width + 1, area.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part);
        x += width;
    };
    for (const auto& [start, length] : marks) {
        // Pieces starting right of the cell would be clipped away entirely.
        if (x > area.right()) break;
        draw(from, start - from, false);
        draw(start, length, true);
        from = start + length;
    }
    if (x <= area.right()) draw(from, int(text.size()) - from, false);
    painter->restore();
}

}  // namespace sondar::gui
