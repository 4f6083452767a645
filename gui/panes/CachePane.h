#pragma once
// "Cache Details": the cache activity of the selected process as a tree, a
// node per cache and a child per operation; a double-click on an operation
// goes to its entry; a right-click on a cache still alive in its process
// offers "Browse Data", and on any other cache says why it cannot.

#include "models/CacheModel.h"
#include "panes/ResultPane.h"

#include <functional>
#include <string>

class QAction;
class QMenu;

namespace sondar {
class INotifier;
}

namespace sondar::gui {

class CCachePane final : public CResultPane {
    Q_OBJECT
public:
    static constexpr int kBrowseDataCommand = 32795;
    // Whether a cache of the log still exists in its running process.
    using CacheProbe = std::function<bool(std::uint32_t pid, const std::string& handle)>;

    // `image` gives the cache strip's pictures; one that does not load is
    // reported ("Failed to load cacheicons bmp") and the tree goes without icons.
    CCachePane(const QFont& headerFont, INotifier& notifier, QWidget* parent,
               const std::function<QPixmap(int)>& image = {});

    // A process' analysis, through a pointer that shares its log model's ownership.
    void Fill(std::shared_ptr<const CCacheAnalysis> analysis);
    void Clear() override;
    CCacheModel* Caches() const { return m_caches; }

    void SetCacheProbe(CacheProbe probe) { m_probe = std::move(probe); }
    // Whether a process still runs; by default this machine's process table says.
    void SetProcessCheck(std::function<bool(std::uint32_t pid)> running) {
        m_running = std::move(running);
    }
    // The right button at a point of the tree: selects the node there and,
    // when there is a probe, shows the "Cache" popup at `global`: "Browse Data"
    // when its cache (its parent's, for an operation) is alive, else that item
    // off with the reason above it. True when "Browse Data" was offered.
    bool OfferBrowseData(const QPoint& viewportPoint, const QPoint& global);
    QMenu* BrowseMenu() const { return m_menu; }
    QAction* BrowseAction() const { return m_browse; }
    // The popup's line saying why there is no Browse Data; hidden when there is.
    QAction* ReasonAction() const { return m_reason; }
    // "Browse Data": the cache of the selected node, if any, asks for a browser.
    void BrowseData();

signals:
    void BrowseDataRequested(const sondar::CCacheAnalysis::CCache& cache);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CCachePane(const QFont& headerFont, QWidget* parent, CCacheModel* caches);
    void Activated(const QModelIndex& index);

    const CCacheAnalysis::CCache* CacheOf(const QModelIndex& index) const;

    CCacheModel* m_caches;
    CacheProbe m_probe;
    std::function<bool(std::uint32_t pid)> m_running;
    QMenu* m_menu;
    QAction* m_reason;
    QAction* m_browse;
};

}  // namespace sondar::gui
