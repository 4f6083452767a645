#pragma once
// Draws a cell's text with every occurrence of a search text marked, as the
// Find list shows its hits; case is ignored as the search ignores it.

#include <QStyledItemDelegate>

namespace sondar::gui {

class CMatchDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void SetMatch(const QString& text) { m_match = text; }
    const QString& Match() const { return m_match; }

    // Where the search text occurs in `text`: start and length of each, in order.
    static QList<std::pair<int, int>> Occurrences(const QString& text, const QString& match);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QString m_match;
};

}  // namespace sondar::gui
