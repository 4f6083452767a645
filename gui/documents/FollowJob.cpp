/*
 * Keeps a log's model up to date by passing one read at a time between the UI thread and a worker.
 * Schedule spaces the reads, StartRead posts a copy of the cursor, Work reads from that copy and
 * Take files the result. m_follow is touched only on the UI thread; the mutex guards just
 * m_request and m_quit.
 */
#include "documents/FollowJob.h"

#include <QFileSystemWatcher>
#include <QMetaObject>

#include <chrono>

namespace sondar::gui {

CFollowJob::CFollowJob(CFollowLog& follow, QObject* parent)
    : QObject(parent), m_follow(follow), m_watcher(new QFileSystemWatcher(this)) {
    const QString path = QString::fromStdString(m_follow.Cursor().path);
    m_watcher->addPath(path);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this, path] {
        // A file replaced at the path drops out of the watch: watch the new one.
        if (!m_watcher->files().contains(path)) m_watcher->addPath(path);
        Schedule();
    });
    m_poll.setInterval(kStepMs);
    connect(&m_poll, &QTimer::timeout, this, &CFollowJob::Schedule);
    m_poll.start();
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &CFollowJob::StartRead);
    m_worker = std::thread([this] { Work(); });
    Poke();
}

CFollowJob::~CFollowJob() {
    {
        // Set under the mutex so the worker cannot miss it between testing its condition and going
        // to sleep.
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

void CFollowJob::Poke() {
    // Drops a waiting step, which this read replaces.
    m_next.stop();
    StartRead();
}

void CFollowJob::Stop() {
    m_stopped = true;
    m_poll.stop();
    m_next.stop();
}

void CFollowJob::Schedule() {
    // A change during a read is dropped here; the next poll tick asks again.
    if (m_reading || m_stopped || m_next.isActive()) return;
    // The first read counts as due. After that, a change 400 ms after the last start waits another
    // 600 ms.
    const qint64 since = m_sinceRead.isValid() ? m_sinceRead.elapsed() : kStepMs;
    if (since >= kStepMs) {
        StartRead();
    } else {
        m_next.start(int(kStepMs - since));
    }
}

void CFollowJob::StartRead() {
    if (m_reading || m_stopped) return;
    // Stays set until Take runs, so a posted request is never overwritten by a second one.
    m_reading = true;
    m_sinceRead.start();
    {
        std::lock_guard lock(m_mutex);
        m_request = m_follow.Cursor();
    }
    m_wake.notify_one();
}

void CFollowJob::Work() {
    for (;;) {
        FollowCursor cursor;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_request.has_value(); });
            if (m_quit) return;
            cursor = std::move(*m_request);
            m_request.reset();
        }
        auto read = std::make_shared<FollowRead>(ReadAppended(cursor));
        // Dropped with the job: the destructor joins this thread first.
        QMetaObject::invokeMethod(
            this, [this, read] { Take(std::move(*read)); }, Qt::QueuedConnection);
    }
}

void CFollowJob::Take(FollowRead read) {
    m_reading = false;
    // Stop may come while a read is under way; its result is then discarded.
    if (m_stopped) return;
    if (read.change == FollowChange::Restart) {
        Stop();
        emit RestartNeeded(QString::fromStdString(read.reason));
        return;
    }
    // A long way behind: the next piece right after this one, the events between.
    if (read.more) QTimer::singleShot(0, this, &CFollowJob::StartRead);
    const auto start = std::chrono::steady_clock::now();
    if (read.change == FollowChange::Grew) emit AboutToGrow();
    const FollowGrowth growth = m_follow.File(std::move(read));
    if (!growth.Empty()) emit Grew(growth);
    m_lastStepMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace sondar::gui
