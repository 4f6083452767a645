#pragma once
// A cache browser document: which cache of which running process, the
// record layout the user gave it, and the records last fetched. Never saved.

#include "MathNumeric.h"
#include "cache/CacheDS.h"
#include "cache/CacheFetch.h"
#include "cache/CacheFrame.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QProgressDialog;
class QWidget;

namespace sondar {
class INotifier;
}

namespace sondar::gui {

class CCacheRecordsModel;
class ILibraryLoader;

// What a browser needs of the application.
struct CacheServices {
    INotifier* m_notifier = nullptr;
    ILibraryLoader* m_loader = nullptr;         // loads the agent afresh for each fetch
    FormatMathNumericFn m_formatter = nullptr;  // null: MATH_NUMERIC cells read "N/A"
    std::function<bool(std::uint32_t pid, const std::string& handle)> m_isCacheAvailable;
    // Whether the process still runs; null: this machine's process table says.
    std::function<bool(std::uint32_t pid)> m_isRunning;
    // Shows "Define Cache Structure" for the structure; true when confirmed.
    std::function<bool(QWidget* parent, const QString& cacheName, const QString& instanceName,
                       CCacheDS& structure)>
        m_define;
};

class CCacheDoc final : public QObject {
    Q_OBJECT
public:
    explicit CCacheDoc(const CacheServices& services, QObject* parent = nullptr);
    ~CCacheDoc() override;

    std::uint32_t m_processId = 0;
    QString m_cacheHandle;
    QString m_cacheName;
    QString m_instanceName;
    bool m_available = false;

    CCacheDS& Structure() { return m_structure; }
    const CCacheDS& Structure() const { return m_structure; }
    CCacheRecordsModel& Records() const { return *m_records; }

    // Creates the window (once) and fills its views from the document.
    CCacheFrame* CreateFrame();
    CCacheFrame* Frame() const { return m_frame; }
    QString Title() const;

    // The dialog on this document's structure; confirmed, the views follow it.
    bool DefineStructure(QWidget* parent);
    // Fetches every record again from the live process, off the UI thread.
    void RefreshData();
    // How many records the browser holds, or why none, as its window shows it.
    const QString& RecordCountText() const { return m_countText; }
    bool Fetching() const { return m_worker.joinable(); }
    void StopFetch() { m_stop.store(true); }

signals:
    // A Refresh Data ended (also when it failed at once); the rows are shown.
    void Refreshed();

private:
    void ApplyStructure();
    void FetchDone(FetchResult result, std::shared_ptr<FetchedRecords> records, std::uint32_t pid);
    void ShowCount(const QString& text);
    bool IsRunning(std::uint32_t pid) const;
    void EndWorker();

    CacheServices m_services;
    CCacheDS m_structure;
    CCacheRecordsModel* m_records;
    QPointer<CCacheFrame> m_frame;  // the document deletes it

    struct Fetch;
    std::unique_ptr<Fetch> m_fetch;  // the agent stays loaded while the worker runs
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    QProgressDialog* m_progress = nullptr;
    QString m_countText;
};

}  // namespace sondar::gui
