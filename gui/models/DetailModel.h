#pragma once
// The entry detail view's model: the engine's call tree of the selected
// node, labels and icons made when the view asks. A new fill is one reset.

#include "model/CallTree.h"

#include <QAbstractItemModel>

namespace sondar::gui {

class CDetailModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CDetailModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}

    void SetTree(CCallTree tree);
    const CCallTree& Tree() const { return m_tree; }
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
    CCallTree m_tree;
};

}  // namespace sondar::gui
