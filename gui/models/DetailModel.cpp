/*
 * Serves a CCallTree to Qt views as a one-column tree. Each index carries its node number as
 * internalId, so NodeOf and IndexOf translate between the two and the queries read the tree
 * through that number. SetTree swaps everything under one reset, while Append lets the tree grow
 * first and then announces the new rows parent by parent. During that announcement m_untold makes
 * ChildCount answer with the old counts, which keeps rowCount and index in step with what the view
 * has been told.
 */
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

bool CDetailModel::Append(const CallTreeSource& source, CCallTree::EntrySpan entries) {
    std::optional<CallTreeGrowth> growth = m_tree.Append(source, entries);
    if (!growth) return false;
    // The tree has grown already; each parent shows its old count until its rows are told.
    m_untold = growth->grown;
    for (const CallTreeGrowth::Grown& grown : growth->grown) {
        const std::uint32_t now = grown.parent == CCallTree::kNone
                                      ? m_tree.RootCount()
                                      : m_tree.Node(grown.parent).m_childCount;
        // The new rows are the tail of the parent's children: 3 grown to 5 announces rows 3 to 4.
        // For kNone the parent has to be the invalid index, Qt's root.
        beginInsertRows(IndexOf(grown.parent), int(grown.oldCount), int(now) - 1);
        // Dropped between begin and end, so that rowCount still gives the old count when the
        // insertion begins and the new one when it ends. Parents later in the loop keep their old
        // counts.
        std::erase_if(m_untold, [&grown](const CallTreeGrowth::Grown& untold) {
            return untold.parent == grown.parent;
        });
        endInsertRows();
    }
    for (const std::uint32_t node : growth->changed) {
        const QModelIndex at = IndexOf(node);
        emit dataChanged(at, at, {Qt::DisplayRole, Qt::DecorationRole});
    }
    return true;
}

std::uint32_t CDetailModel::ChildCount(std::uint32_t node) const {
    for (const CallTreeGrowth::Grown& untold : m_untold)
        if (untold.parent == node) return untold.oldCount;
    return node == CCallTree::kNone ? m_tree.RootCount() : m_tree.Node(node).m_childCount;
}

std::uint32_t CDetailModel::NodeOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || index.internalId() >= m_tree.size())
        return CCallTree::kNone;
    return std::uint32_t(index.internalId());
}

QModelIndex CDetailModel::IndexOf(std::uint32_t node) const {
    // The range test also has to catch kNone: parent() relies on it to give a top-level node the
    // invalid index.
    if (node >= m_tree.size()) return {};
    return createIndex(int(m_tree.Row(node)), 0, quintptr(node));
}

QModelIndex CDetailModel::index(int row, int column, const QModelIndex& parent) const {
    // rowCount goes through ChildCount, so a child the tree has but the view was not told of gets
    // no index yet.
    if (column != 0 || row < 0 || row >= rowCount(parent)) return {};
    const std::uint32_t node =
        m_tree.Child(parent.isValid() ? NodeOf(parent) : CCallTree::kNone, std::uint32_t(row));
    return createIndex(row, 0, quintptr(node));
}

QModelIndex CDetailModel::parent(const QModelIndex& child) const {
    const std::uint32_t node = NodeOf(child);
    if (node == CCallTree::kNone) return {};
    return IndexOf(m_tree.Node(node).m_parent);
}

int CDetailModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return int(ChildCount(CCallTree::kNone));
    const std::uint32_t node = NodeOf(parent);
    return parent.column() == 0 && node != CCallTree::kNone ? int(ChildCount(node)) : 0;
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
