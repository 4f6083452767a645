/*
 * Opens cache browsers as windows of the frame's document area and owns their documents in
 * m_documents. The commands and the area's signals find a document by comparing window pointers,
 * so a window of another kind yields null and is left alone. BrowseData stores and shows a
 * document only once its record layout is defined, and then fetches the records.
 */
#include "frame/CacheBrowsers.h"

#include "app/Commands.h"
#include "cache/CacheFrame.h"
#include "documents/DocumentArea.h"
#include "frame/MainFrame.h"

#include <QAction>

#include <algorithm>

namespace sondar::gui {

CCacheBrowsers::CCacheBrowsers(CMainFrame& frame, CacheServices services)
    : QObject(&frame), m_frame(frame), m_services(std::move(services)) {
    connect(m_frame.Action(ID_DEFINE_STRUCTURE), &QAction::triggered, this, [this] {
        if (CCacheDoc* document = Active()) document->DefineStructure(&m_frame);
    });
    connect(m_frame.Action(ID_REFRESH_DATA), &QAction::triggered, this, [this] {
        if (CCacheDoc* document = Active()) document->RefreshData();
    });
    connect(m_frame.Action(ID_CLOSE_ALL), &QAction::triggered, this, [this] {
        // Close erases the document from the list, which is what brings this loop to its end.
        while (!m_documents.empty())
            Close(m_documents.back().get());
    });
    // After the log documents' router: a browser window sets its own menus.
    connect(&m_frame.Documents(), &CDocumentArea::CurrentChanged, this,
            &CCacheBrowsers::ActiveChanged);
    // For a window that is no cache browser DocumentOf gives null, which Close matches to nothing.
    connect(&m_frame.Documents(), &CDocumentArea::CloseRequested, this,
            [this](QWidget* window) { Close(DocumentOf(window)); });
}

CCacheBrowsers::~CCacheBrowsers() = default;

CCacheDoc* CCacheBrowsers::BrowseData(std::uint32_t processId, const std::string& handle,
                                      const std::string& name, const std::string& instance) {
    auto document = std::make_unique<CCacheDoc>(m_services);
    document->m_processId = processId;
    document->m_cacheHandle = QString::fromStdString(handle);
    // Without an availability callback the cache counts as not available.
    document->m_available =
        m_services.m_isCacheAvailable && m_services.m_isCacheAvailable(processId, handle);
    document->m_cacheName = QString::fromStdString(name);
    document->m_instanceName = QString::fromStdString(instance);
    // Nothing is stored or shown yet, so a cancel just lets the unique_ptr destroy the document.
    if (!document->DefineStructure(&m_frame)) return nullptr;

    // Taken before the move below empties `document`. The pointer stays good when the vector
    // grows, since only the unique_ptrs move.
    CCacheDoc* shown = document.get();
    m_documents.push_back(std::move(document));
    m_frame.Documents().AddDocument(shown->CreateFrame(), shown->Title());
    // Called directly so that the commands and the title fit the new window whether or not adding
    // it sent a signal; a second call sets the same values.
    ActiveChanged();
    // The records come with the window, as a Refresh Data would fetch them.
    shown->RefreshData();
    return shown;
}

void CCacheBrowsers::Close(CCacheDoc* document) {
    auto it = std::find_if(m_documents.begin(), m_documents.end(),
                           [document](const auto& shown) { return shown.get() == document; });
    if (it == m_documents.end()) return;
    // The document leaves the list first, so a signal sent while its window is removed no longer
    // finds it, yet it lives until the area has let go of the window.
    std::unique_ptr<CCacheDoc> closing = std::move(*it);
    m_documents.erase(it);
    m_frame.Documents().RemoveDocument(closing->Frame());
}

CCacheDoc* CCacheBrowsers::DocumentOf(const QWidget* window) const {
    for (const auto& document : m_documents)
        if (window && document->Frame() == window) return document.get();
    return nullptr;
}

CCacheDoc* CCacheBrowsers::Active() const {
    return DocumentOf(m_frame.Documents().CurrentDocument());
}

void CCacheBrowsers::ActiveChanged() {
    CCacheDoc* document = Active();
    const bool cache = document != nullptr;
    m_frame.Action(ID_DEFINE_STRUCTURE)->setEnabled(cache);
    m_frame.Action(ID_REFRESH_DATA)->setEnabled(cache);
    // For another kind of window, its kind and title are left as they stand.
    if (!cache) return;
    m_frame.SetDocumentKind(DocumentKind::Cache);
    m_frame.SetDocumentTitle(document->Title());
}

}  // namespace sondar::gui
