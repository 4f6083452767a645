/*
 * Shows search hits in a flat three-column table of source, thread and message. SetHits replaces
 * the hits and their model together under one reset, since the hits are plain pointers into that
 * model. data() asks FindHitColumns for a hit's texts each time a cell is requested and keeps none
 * of them. SetFormat touches only the first heading and is a call of its own, apart from SetHits.
 */
#include "models/FindModel.h"

#include "model/FindEntries.h"
#include "model/LogModel.h"
#include "models/Cp1252Text.h"

#include <utility>

namespace sondar::gui {

void CFindModel::SetHits(std::shared_ptr<const CLogModel> model, std::vector<CLogDetail*> hits) {
    beginResetModel();
    m_hits = std::move(hits);
    // The old model goes once no view can ask for its hits any more.
    const std::shared_ptr<const CLogModel> old = std::exchange(m_model, std::move(model));
    endResetModel();
}

void CFindModel::SetFormat(std::uint32_t format) {
    // An unchanged format sends no signal, which spares the view a needless header update.
    if (m_format == format) return;
    m_format = format;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

// Null for a row outside the list, which also covers the -1 of an invalid index; data() relies on
// that.
const CLogDetail* CFindModel::Hit(int row) const {
    return row >= 0 && row < int(m_hits.size()) ? m_hits[std::size_t(row)] : nullptr;
}

int CFindModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_hits.size());
}

int CFindModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant CFindModel::data(const QModelIndex& index, int role) const {
    const CLogDetail* hit = Hit(index.row());
    if (role != Qt::DisplayRole || !hit || !m_model || index.column() < 0 || index.column() > 2)
        return {};
    const FindColumns columns = FindHitColumns(*m_model, *hit);
    switch (index.column()) {
        case 0:
            return FromCp1252(columns.source);
        case 1:
            return FromCp1252(columns.thread);
        default:
            return FromCp1252(columns.message);
    }
}

QVariant CFindModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case 0:
            return m_format == 1 ? QStringLiteral("User") : QStringLiteral("Process");
        case 1:
            return QStringLiteral("Thread");
        case 2:
            return QStringLiteral("Message");
        default:
            return {};
    }
}

}  // namespace sondar::gui
