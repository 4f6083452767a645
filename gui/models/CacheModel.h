#pragma once
// The Cache Details tree over one process' cache analysis: the caches as
// roots, their operations as children, in recording order. Nodes point into
// the analysis, which the tree holds; labels are made in data().

#include "analysis/CacheAnalysis.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <memory>
#include <vector>

namespace sondar::gui {

class CCacheModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    // `icons` by index of the cache strip; empty when the strip did not load.
    explicit CCacheModel(std::vector<QIcon> icons, QObject* parent = nullptr);

    // A process' analysis, held through its log model (a pointer that shares
    // the model's ownership), or none for null.
    void SetAnalysis(std::shared_ptr<const CCacheAnalysis> analysis);
    void Clear() { SetAnalysis(nullptr); }

    // The cache of a cache node or of an operation's parent; null for no node.
    const CCacheAnalysis::CCache* CacheAt(const QModelIndex& index) const;
    // The operation of an operation node; null for a cache node.
    const CCacheAnalysis::CCache::CCacheOperation* OperationAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QIcon Icon(int image) const;

    std::vector<QIcon> m_icons;
    std::shared_ptr<const CCacheAnalysis> m_analysis;
};

// "<name> Handle:[<handle>] Instance:[<instance>]".
QString CacheLabel(const CCacheAnalysis::CCache& cache);

}  // namespace sondar::gui
