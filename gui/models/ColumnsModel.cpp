/*
 * Gives a view a header above an empty table: columnCount and headerData read one list of titles,
 * and SetTitle edits it and tells the views.
 */
#include "models/ColumnsModel.h"

namespace sondar::gui {

int CColumnsModel::rowCount(const QModelIndex&) const {
    return 0;
}

int CColumnsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant CColumnsModel::data(const QModelIndex&, int) const {
    return {};
}

QVariant CColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_titles.size())
        return {};
    return m_titles[section];
}

void CColumnsModel::SetTitle(int column, const QString& title) {
    // An unchanged title returns before the signal, so views hear only of real changes.
    if (column < 0 || column >= m_titles.size() || m_titles[column] == title) return;
    m_titles[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

}  // namespace sondar::gui
