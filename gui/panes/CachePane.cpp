#include "panes/CachePane.h"

#include "base/Notifier.h"
#include "process/ProcessImages.h"
#include "resources/ImageStrips.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeView>

namespace sondar::gui {

namespace {
const ResultPaneLayout kLayout{kCachePane, "Cache Details", "CacheDetailsPane", true, true, {}};

// All or nothing: the first null picture is reported and ends the loop with an empty list, so
// there is one message at most and no icon stands at a wrong position.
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

// Makes the model before delegating, because both the base class and m_caches need the same
// pointer.
CCachePane::CCachePane(const QFont& headerFont, INotifier& notifier, QWidget* parent,
                       const std::function<QPixmap(int)>& image)
    : CCachePane(headerFont, parent, new CCacheModel(CacheIcons(notifier, image))) {}

CCachePane::CCachePane(const QFont& headerFont, QWidget* parent, CCacheModel* caches)
    : CResultPane(kLayout, headerFont, parent, caches),
      m_caches(caches),
      m_menu(new QMenu(QStringLiteral("Cache"), this)),
      m_reason(m_menu->addAction(QString())),
      m_browse(m_menu->addAction(QStringLiteral("Browse Data"))) {
    // The reason is a line to read, not a command; it stays hidden until a probe says no.
    m_reason->setEnabled(false);
    m_reason->setVisible(false);
    m_browse->setData(kBrowseDataCommand);
    connect(m_browse, &QAction::triggered, this, &CCachePane::BrowseData);
    // Only the mouse opens the menu; the keyboard's menu key does nothing here.
    Content()->setContextMenuPolicy(Qt::PreventContextMenu);
    // Mouse presses in a scroll area arrive at its viewport, so a filter on the tree itself would
    // miss them.
    Content()->viewport()->installEventFilter(this);
    // A double-click is handled here whatever the node: a cache node neither opens nor closes.
    Content()->setExpandsOnDoubleClick(false);
    connect(Content(), &QTreeView::doubleClicked, this, &CCachePane::Activated);
}

void CCachePane::Fill(std::shared_ptr<const CCacheAnalysis> analysis) {
    Content()->setUpdatesEnabled(false);
    m_caches->SetAnalysis(std::move(analysis));
    Content()->setUpdatesEnabled(true);
}

void CCachePane::Clear() {
    m_caches->Clear();
}

const CCacheAnalysis::CCache* CCachePane::CacheOf(const QModelIndex& index) const {
    return m_caches->CacheAt(index);
}

bool CCachePane::OfferBrowseData(const QPoint& viewportPoint, const QPoint& global) {
    const QModelIndex hit = Content()->indexAt(viewportPoint);
    if (!hit.isValid()) return false;
    // BrowseData() finds its cache through the current index, so the clicked node must become
    // current before the menu shows.
    Content()->setCurrentIndex(hit);
    const CCacheAnalysis::CCache* cache = CacheOf(hit);
    if (!cache || !m_probe) return false;
    const bool alive = m_probe(cache->m_processId, cache->m_handle);
    if (!alive) {
        // The answer only chooses between two reasons, since Browse Data is already ruled out. A
        // check given to SetProcessCheck() takes the place of the process table.
        const bool running =
            m_running ? m_running(cache->m_processId) : IsProcessRunning(cache->m_processId);
        m_reason->setText(
            running
                ? QStringLiteral("No Browse Data: process %1 does not hold cache %2, or its "
                                 "agent does not answer")
                      .arg(cache->m_processId)
                      .arg(QString::fromStdString(cache->m_handle))
                : QStringLiteral("No Browse Data: process %1 has ended").arg(cache->m_processId));
    }
    m_reason->setVisible(!alive);
    m_browse->setEnabled(alive);
    // popup() returns at once, so the result tells what was offered, not what was chosen.
    m_menu->popup(global);
    return alive;
}

void CCachePane::BrowseData() {
    if (const CCacheAnalysis::CCache* cache = CacheOf(Content()->currentIndex()))
        emit BrowseDataRequested(*cache);
}

bool CCachePane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Content()->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton) {
            OfferBrowseData(press->position().toPoint(), press->globalPosition().toPoint());
            return true;  // the right button does nothing else in the tree
        }
    }
    return CResultPane::eventFilter(watched, event);
}

void CCachePane::Activated(const QModelIndex& index) {
    if (const auto* operation = m_caches->OperationAt(index))
        if (operation->m_entry) emit GoToEntry(*operation->m_entry);
}

}  // namespace sondar::gui
