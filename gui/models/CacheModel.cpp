#include "models/CacheModel.h"

#include "models/Cp1252Text.h"

#include <utility>

namespace sondar::gui {

namespace {
// A cache node's internal id is 0; an operation's is its cache's row + 1.
constexpr quintptr kCacheNode = 0;
}  // namespace

QString CacheLabel(const CCacheAnalysis::CCache& cache) {
    return FromCp1252(cache.m_name) + QStringLiteral(" Handle:[") + FromCp1252(cache.m_handle) +
           QStringLiteral("] Instance:[") + FromCp1252(cache.m_instance) + QLatin1Char(']');
}

CCacheModel::CCacheModel(std::vector<QIcon> icons, QObject* parent)
    : QAbstractItemModel(parent), m_icons(std::move(icons)) {}

void CCacheModel::SetAnalysis(std::shared_ptr<const CCacheAnalysis> analysis) {
    if (!analysis && !m_analysis) return;
    beginResetModel();
    // The old analysis goes once no view can ask for its nodes any more.
    const std::shared_ptr<const CCacheAnalysis> old =
        std::exchange(m_analysis, std::move(analysis));
    endResetModel();
}

const CCacheAnalysis::CCache* CCacheModel::CacheAt(const QModelIndex& index) const {
    if (!m_analysis || !index.isValid()) return nullptr;
    const quintptr id = index.internalId();
    // Undoes index(): an operation under cache row 2 carries id 3, and 3 - 1 gives row 2 again.
    const int row = id == kCacheNode ? index.row() : int(id - 1);
    return m_analysis->m_caches[std::size_t(row)].get();
}

const CCacheAnalysis::CCache::CCacheOperation* CCacheModel::OperationAt(
    const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == kCacheNode) return nullptr;
    return &CacheAt(index)->m_operations[std::size_t(index.row())];
}

QModelIndex CCacheModel::index(int row, int column, const QModelIndex& parent) const {
    // hasIndex asks rowCount, which is 0 for an operation, so below this line a valid parent is a
    // cache.
    if (!hasIndex(row, column, parent)) return {};
    if (!parent.isValid()) return createIndex(row, column, kCacheNode);
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex CCacheModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kCacheNode) return {};
    return createIndex(int(child.internalId() - 1), 0, kCacheNode);
}

int CCacheModel::rowCount(const QModelIndex& parent) const {
    if (!m_analysis) return 0;
    if (!parent.isValid()) return int(m_analysis->m_caches.size());
    if (parent.column() != 0 || parent.internalId() != kCacheNode) return 0;
    return int(m_analysis->m_caches[std::size_t(parent.row())]->m_operations.size());
}

int CCacheModel::columnCount(const QModelIndex&) const {
    return 1;
}

QIcon CCacheModel::Icon(int image) const {
    return image >= 0 && std::size_t(image) < m_icons.size() ? m_icons[std::size_t(image)]
                                                             : QIcon();
}

QVariant CCacheModel::data(const QModelIndex& index, int role) const {
    // Rejects rows outside the current analysis, because CacheAt and OperationAt subscript without
    // a range check.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    if (role != Qt::DisplayRole && role != Qt::DecorationRole) return {};
    if (const auto* operation = OperationAt(index)) {
        if (role == Qt::DecorationRole) return Icon(operation->m_image);
        return FromCp1252(operation->m_text);
    }
    if (role == Qt::DecorationRole) return Icon(0);
    return CacheLabel(*CacheAt(index));
}

}  // namespace sondar::gui
