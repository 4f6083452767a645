#include "documents/ArchiveListJob.h"

#include <QMetaObject>

#include <memory>

namespace sondar::gui {

CArchiveListJob::CArchiveListJob(std::string path, Done done, QObject* parent) : QObject(parent) {
    m_worker = std::thread([this, path = std::move(path), done = std::move(done)] {
        auto result = std::make_shared<Result>();
        result->stream = !platform::HoldsEntriesInside(path);
        if (!result->stream)
            result->whole = platform::ListArchive(path, result->entries, result->error);
        // Queued to this object: dropped by Qt if the job is gone by then.
        QMetaObject::invokeMethod(
            this, [done, result] { done(*result); }, Qt::QueuedConnection);
    });
}

CArchiveListJob::~CArchiveListJob() {
    if (m_worker.joinable()) m_worker.join();
}

}  // namespace sondar::gui
