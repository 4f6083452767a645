#pragma once
// "Cache Details": the cache activity of the selected process as a tree, a
// node per cache and a child per operation; a double-click on an operation
// goes to its entry.

#include "models/CacheModel.h"
#include "panes/ResultPane.h"

#include <functional>

namespace sondar {
class INotifier;
}

namespace sondar::gui {

class CCachePane final : public CResultPane {
    Q_OBJECT
public:
    // `image` gives the cache strip's pictures; one that does not load is
    // reported ("Failed to load cacheicons bmp") and the tree goes without icons.
    CCachePane(const QFont& headerFont, INotifier& notifier, QWidget* parent,
               const std::function<QPixmap(int)>& image = {});

    void Fill(const CCacheAnalysis& analysis);
    void Clear() override;
    CCacheModel* Caches() const { return m_caches; }

private:
    CCachePane(const QFont& headerFont, QWidget* parent, CCacheModel* caches);
    void Activated(const QModelIndex& index);

    CCacheModel* m_caches;
};

}  // namespace sondar::gui
