#pragma once
// What the analysis pane tests share: a list's cells as text and a header click.

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStringList>
#include <QTest>
#include <QTreeView>

namespace sondar::gui::test {

// Every cell of a list, row by row, cells joined by '|'.
inline QStringList Cells(const QAbstractItemModel& model) {
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells.append(model.index(row, column).data().toString());
        lines.append(cells.join('|'));
    }
    return lines;
}

// One column of a list, top to bottom.
inline QStringList Column(const QAbstractItemModel& model, int column) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

inline QStringList Headers(const QAbstractItemModel& model) {
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles.append(model.headerData(column, Qt::Horizontal).toString());
    return titles;
}

inline void ClickHeader(QTreeView& view, int column) {
    QHeaderView* header = view.header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

}  // namespace sondar::gui::test
