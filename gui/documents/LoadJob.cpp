#include "documents/LoadJob.h"

#include <QMetaObject>

#include <utility>

namespace sondar::gui {

class CLoadJob::CProgress final : public ILoadProgress {
public:
    CProgress(CLoadJob& job) : m_job(job) {}

    bool OnProgress(std::uint64_t bytesRead, std::uint64_t fileSize) override {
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

CLoadJob::CLoadJob(std::string path, LoadOptions options, QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_progress(std::make_unique<CProgress>(*this)) {
    m_worker = std::thread([this, options = std::move(options)] {
        auto outcome =
            std::make_shared<LoadOutcome>(LoadLog(m_path, options, m_progress.get(), &m_stop));
        // Queued to this object: dropped by Qt if the job is gone by then.
        QMetaObject::invokeMethod(
            this, [this, outcome] { Finish(outcome); }, Qt::QueuedConnection);
    });
}

CLoadJob::CLoadJob(std::string path, LoadOptions options, Done done, QObject* parent)
    : CLoadJob(std::move(path), std::move(options), parent) {
    m_done = std::move(done);
}

void CLoadJob::Then(Done done) {
    m_done = std::move(done);
    if (m_outcome) QMetaObject::invokeMethod(this, &CLoadJob::Deliver, Qt::QueuedConnection);
}

void CLoadJob::Finish(std::shared_ptr<LoadOutcome> outcome) {
    m_outcome = std::move(outcome);
    if (m_done) Deliver();
}

void CLoadJob::Deliver() {
    if (!m_done || !m_outcome) return;
    // Whoever takes it may delete the job once this call has returned.
    const Done done = std::exchange(m_done, {});
    done(std::exchange(m_outcome, {}));
}

CLoadJob::~CLoadJob() {
    Stop();
    if (m_worker.joinable()) m_worker.join();
}

}  // namespace sondar::gui
