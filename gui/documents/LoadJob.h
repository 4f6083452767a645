#pragma once
// One load of a log on a worker thread. Progress and the outcome reach the
// UI thread through queued calls; the job never touches a widget. Deleting
// the job stops the load and waits for the worker, so no outcome arrives late.

#include "load/LoadLog.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace sondar::gui {

class CLoadJob final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(std::shared_ptr<LoadOutcome>)>;

    // Starts at once; the outcome waits for Then.
    CLoadJob(std::string path, LoadOptions options, QObject* parent = nullptr);
    // Starts at once. `done` runs on the UI thread, once, unless the job is deleted first.
    CLoadJob(std::string path, LoadOptions options, Done done, QObject* parent = nullptr);
    ~CLoadJob() override;

    // Who takes the outcome: `done` runs on the UI thread, once, unless the
    // job is deleted first; never inside this call, also when the load has
    // already ended.
    void Then(Done done);
    const std::string& Path() const { return m_path; }
    // The load has ended and its outcome waits for Then.
    bool Waiting() const { return m_outcome != nullptr; }

    // Asks the load to stop; it ends with what it read so far.
    void Stop() { m_stop.store(true); }
    bool Stopping() const { return m_stop.load(); }

signals:
    // The share of the file read so far, 0 to 1000, sent only when it moved visibly.
    void Progress(int permille);

private:
    class CProgress;

    // On the UI thread: hands the outcome on, or keeps it for Then.
    void Finish(std::shared_ptr<LoadOutcome> outcome);
    void Deliver();

    const std::string m_path;
    Done m_done;
    std::shared_ptr<LoadOutcome> m_outcome;  // ended, not yet taken
    std::atomic<bool> m_stop{false};
    std::unique_ptr<CProgress> m_progress;
    std::thread m_worker;
};

}  // namespace sondar::gui
