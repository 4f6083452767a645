#pragma once
// One load of a log on a worker thread. Progress and the outcome reach the
// UI thread through queued calls; the job never touches a widget. Deleting
// the job stops the load and waits for the worker, so no outcome arrives late.

#include "load/LoadLog.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace sondar::gui {

class CLoadJob final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(std::shared_ptr<LoadOutcome>)>;

    // Starts at once. `done` runs on the UI thread, once, unless the job is deleted first.
    CLoadJob(std::string path, LoadOptions options, Done done, QObject* parent = nullptr);
    ~CLoadJob() override;

    // Asks the load to stop; it ends with what it read so far.
    void Stop() { m_stop.store(true); }
    bool Stopping() const { return m_stop.load(); }

signals:
    // The share of the file read so far, 0 to 1000, sent only when it moved visibly.
    void Progress(int permille);

private:
    class CProgress;

    std::atomic<bool> m_stop{false};
    std::unique_ptr<CProgress> m_progress;
    std::thread m_worker;
};

}  // namespace sondar::gui
