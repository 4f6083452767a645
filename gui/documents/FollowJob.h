#pragma once
// Following a log document's file while it grows. A change of the file
// (inotify through QFileSystemWatcher, and a poll once a second for systems
// and file systems without it) wakes a worker that reads the appended lines;
// the read reaches the UI thread by a queued call, where the lines are filed
// into the shown model and the growth is told. At most one read a second.

#include "load/FollowLog.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QFileSystemWatcher;

namespace sondar::gui {

class CFollowJob final : public QObject {
    Q_OBJECT
public:
    static constexpr int kStepMs = 1000;

    // Follows `follow`'s model from now on, until Stop; `follow` must outlive
    // the job unless it is stopped first. Deleting the job stops its worker.
    explicit CFollowJob(CFollowLog& follow, QObject* parent = nullptr);
    ~CFollowJob() override;

    // The time the last filing took on the UI thread, with the views' share
    // (whatever ran on Grew), in milliseconds.
    double LastStepMs() const { return m_lastStepMs; }
    // Reads at once, not waiting for the file to say it changed.
    void Poke();
    // Reads nothing more and files nothing more, from now on.
    void Stop();

signals:
    // Whole lines are about to be filed into the model: whoever shows lists
    // of it keeps what it needs of them now (a list may move in memory).
    void AboutToGrow();
    // Whole lines were filed into the model.
    void Grew(const sondar::FollowGrowth& growth);
    // The file was cut, replaced, or reads as another format: the document
    // must be read afresh; `reason` says why.
    void RestartNeeded(const QString& reason);

private:
    void Schedule();
    void StartRead();
    void Take(FollowRead read);
    void Work();

    CFollowLog& m_follow;
    QFileSystemWatcher* m_watcher;
    QTimer m_poll;
    QTimer m_next;  // the step after a change that came too soon after the last one
    QElapsedTimer m_sinceRead;
    bool m_reading = false;
    bool m_stopped = false;  // a restart was asked for: nothing more is read
    double m_lastStepMs = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<FollowCursor> m_request;
    bool m_quit = false;
    std::thread m_worker;
};

}  // namespace sondar::gui
