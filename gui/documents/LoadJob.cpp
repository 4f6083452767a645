#include "documents/LoadJob.h"

#include <QMetaObject>

namespace sondar::gui {

class CLoadJob::CProgress final : public ILoadProgress {
public:
    CProgress(CLoadJob& job) : m_job(job) {}

    bool OnProgress(std::uint64_t bytesRead, std::uint64_t fileSize) override {
        // An empty file counts as fully read, which avoids dividing by zero. The cap holds if more
        // bytes are read than the size given.
        const int permille =
            fileSize == 0 ? 1000 : int(std::min<std::uint64_t>(1000, bytesRead * 1000 / fileSize));
        // Five steps in a thousand is what a progress bar shows moving.
        if (permille - m_sent >= 5 || (permille == 1000 && m_sent != 1000)) {
            m_sent = permille;
            QMetaObject::invokeMethod(
                &m_job, [job = &m_job, permille] { emit job->Progress(permille); },
                Qt::QueuedConnection);
        }
        return !m_job.Stopping();
    }

private:
    CLoadJob& m_job;
    int m_sent = 0;
};

CLoadJob::CLoadJob(std::string path, LoadOptions options, Done done, QObject* parent)
    : QObject(parent), m_progress(std::make_unique<CProgress>(*this)) {
    m_worker = std::thread(
        [this, path = std::move(path), options = std::move(options), done = std::move(done)] {
            auto outcome =
                std::make_shared<LoadOutcome>(LoadLog(path, options, m_progress.get(), &m_stop));
            // Queued to this object: dropped by Qt if the job is gone by then.
            QMetaObject::invokeMethod(
                this, [done, outcome] { done(outcome); }, Qt::QueuedConnection);
        });
}

CLoadJob::~CLoadJob() {
    Stop();
    // The worker uses this object's members, so they must outlive it; destroying a thread still
    // joinable would end the program.
    if (m_worker.joinable()) m_worker.join();
}

}  // namespace sondar::gui
