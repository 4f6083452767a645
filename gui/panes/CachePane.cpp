#include "panes/CachePane.h"

#include "model/DocumentViews.h"
#include "resources/ImageStrips.h"

#include <QTreeView>

namespace sondar::gui {

namespace {
const ResultPaneLayout kLayout{kCachePane, "Cache Details", "CacheDetailsPane", true, true, {}};

std::vector<QIcon> CacheIcons(INotifier& notifier, const std::function<QPixmap(int)>& image) {
    std::vector<QIcon> icons;
    for (int i = 0; i < StripCount(Strip::Cache); ++i) {
        const QPixmap picture = image ? image(i) : StripImage(Strip::Cache, i);
        if (picture.isNull()) {
            notifier.Notify("Failed to load cacheicons bmp", {});
            return {};
        }
        icons.emplace_back(picture);
    }
    return icons;
}
}  // namespace

CCachePane::CCachePane(const QFont& headerFont, INotifier& notifier, QWidget* parent,
                       const std::function<QPixmap(int)>& image)
    : CCachePane(headerFont, parent, new CCacheModel(CacheIcons(notifier, image))) {}

CCachePane::CCachePane(const QFont& headerFont, QWidget* parent, CCacheModel* caches)
    : CResultPane(kLayout, headerFont, parent, caches), m_caches(caches) {
    // A double-click is handled here whatever the node: a cache node neither opens nor closes.
    Content()->setExpandsOnDoubleClick(false);
    connect(Content(), &QTreeView::doubleClicked, this, &CCachePane::Activated);
}

void CCachePane::Fill(const CCacheAnalysis& analysis) {
    Content()->setUpdatesEnabled(false);
    m_caches->SetAnalysis(&analysis);
    Content()->setUpdatesEnabled(true);
}

void CCachePane::Clear() {
    m_caches->Clear();
}

void CCachePane::Activated(const QModelIndex& index) {
    if (const auto* operation = m_caches->OperationAt(index))
        if (operation->m_entry) emit GoToEntry(*operation->m_entry);
}

}  // namespace sondar::gui
