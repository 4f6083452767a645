#pragma once
// The frame's cache browsers: "Browse Data" opens one for a cache of the
// log, each in its own document window; the Cache commands act on the
// active one.

#include "cache/CacheDoc.h"

#include <QObject>

#include <memory>
#include <vector>

namespace sondar {
class CCacheAnalysis;
}

namespace sondar::gui {

class CMainFrame;

class CCacheBrowsers final : public QObject {
    Q_OBJECT
public:
    CCacheBrowsers(CMainFrame& frame, CacheServices services);
    ~CCacheBrowsers() override;

    // Has the user define the cache's record layout and, confirmed, shows the
    // browser maximised titled "Cache Browser: <name>" and fetches its records.
    // Null when cancelled.
    CCacheDoc* BrowseData(std::uint32_t processId, const std::string& handle,
                          const std::string& name, const std::string& instance);
    void Close(CCacheDoc* document);

    CCacheDoc* Active() const;
    const std::vector<std::unique_ptr<CCacheDoc>>& Documents() const { return m_documents; }
    const CacheServices& Services() const { return m_services; }

private:
    CCacheDoc* DocumentOf(const QWidget* window) const;
    void ActiveChanged();

    CMainFrame& m_frame;
    CacheServices m_services;
    std::vector<std::unique_ptr<CCacheDoc>> m_documents;
};

}  // namespace sondar::gui
