#include "models/DetailModel.h"

#include "resources/ImageStrips.h"
#include "text/Cp1252.h"

#include <utility>

namespace sondar::gui {

void CDetailModel::SetTree(std::shared_ptr<const CLogModel> model, CCallTree tree) {
    beginResetModel();
    m_tree = std::move(tree);
    // The old model goes once no view can ask for its entries any more.
    const std::shared_ptr<const CLogModel> old = std::exchange(m_model, std::move(model));
    endResetModel();
}

std::uint32_t CDetailModel::NodeOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || index.internalId() >= m_tree.size())
        return CCallTree::kNone;
    return std::uint32_t(index.internalId());
}

QModelIndex CDetailModel::IndexOf(std::uint32_t node) const {
    if (node >= m_tree.size()) return {};
    return createIndex(int(m_tree.Row(node)), 0, quintptr(node));
}

QModelIndex CDetailModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || row >= rowCount(parent)) return {};
    const std::uint32_t node = parent.isValid()
                                   ? m_tree.Node(NodeOf(parent)).m_firstChild + std::uint32_t(row)
                                   : std::uint32_t(row);
    return createIndex(row, 0, quintptr(node));
}

QModelIndex CDetailModel::parent(const QModelIndex& child) const {
    const std::uint32_t node = NodeOf(child);
    if (node == CCallTree::kNone) return {};
    return IndexOf(m_tree.Node(node).m_parent);
}

int CDetailModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return int(m_tree.RootCount());
    const std::uint32_t node = NodeOf(parent);
    return parent.column() == 0 && node != CCallTree::kNone ? int(m_tree.Node(node).m_childCount)
                                                            : 0;
}

int CDetailModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool CDetailModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant CDetailModel::data(const QModelIndex& index, int role) const {
    const std::uint32_t node = NodeOf(index);
    if (node == CCallTree::kNone) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(ToUtf8(m_tree.Label(node)));
    if (role == Qt::DecorationRole) return StripImage(Strip::Entries, m_tree.Node(node).m_icon);
    return {};
}

}  // namespace sondar::gui
