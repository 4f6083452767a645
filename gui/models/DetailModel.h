#pragma once
// The entry detail view's model: the engine's call tree of the selected
// node, labels and icons made when the view asks. A new fill is one reset.
// The tree's entries stay valid as long as the model holds their log's model.

#include "model/CallTree.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

namespace sondar {
class CLogModel;
}

namespace sondar::gui {

class CDetailModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CDetailModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}

    // A call tree over entries of `model` (null with an empty tree).
    void SetTree(std::shared_ptr<const CLogModel> model, CCallTree tree);
    void Clear() { SetTree(nullptr, {}); }
    // The one list the tree was built from, grown at its end: the new rows are
    // inserted under the nodes that get them and the rows that changed are
    // told, so selection, expansion and scroll stay. False when the tree
    // cannot go on from where it was: fill it afresh.
    bool Append(const CallTreeSource& source, CCallTree::EntrySpan entries);
    const CCallTree& Tree() const { return m_tree; }
    // The log model the tree's entries belong to; null while it is empty.
    const std::shared_ptr<const CLogModel>& Model() const { return m_model; }
    // The tree node of an index, or kNone.
    std::uint32_t NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(std::uint32_t node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::uint32_t ChildCount(std::uint32_t node) const;

    std::shared_ptr<const CLogModel> m_model;
    CCallTree m_tree;
    // While rows are announced: the nodes whose new children are not told yet,
    // with the count they showed before.
    std::vector<CallTreeGrowth::Grown> m_untold;
};

}  // namespace sondar::gui
