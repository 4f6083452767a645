/*
 * Runs a cache fetch on a worker thread and shows its outcome in the record model and, when there
 * is one, the frame. RefreshData checks the structure, loads the agent and starts the thread; the
 * worker only queues calls back to the document, and FetchDone joins it, unloads the agent and
 * publishes the records. The stop flag is the state both threads share while a fetch runs.
 * Refreshed is emitted at the end of a refresh, whether it failed early or ran through.
 */
#include "cache/CacheDoc.h"
#include "base/Notifier.h"

#include "app/Libraries.h"
#include "cache/CacheDSView.h"
#include "cache/CacheFrame.h"
#include "cache/CacheRecordsModel.h"
#include "process/ProcessImages.h"

#include <QMetaObject>
#include <QProgressDialog>

namespace sondar::gui {

// The agent loaded for one fetch and its entry point.
struct CCacheDoc::Fetch {
    // Owns the library that m_fetch points into, so the pointer is good only while this lives.
    std::unique_ptr<ILibrary> m_agent;
    JDECacheFetchProcessorFn m_fetch = nullptr;
};

CCacheDoc::CCacheDoc(const CacheServices& services, QObject* parent)
    : QObject(parent),
      m_services(services),
      m_records(new CCacheRecordsModel(services.m_formatter, this)) {}

// The worker uses this object, so it is joined before anything is torn down; this can wait until
// the fetch notices the stop flag. The frame goes next, while the record model it was built on
// still exists.
CCacheDoc::~CCacheDoc() {
    EndWorker();
    delete m_progress;
    delete m_frame.data();
}

QString CCacheDoc::Title() const {
    return QStringLiteral("Cache Browser: %1").arg(m_cacheName);
}

// Returns the existing frame or builds one from the state the document holds, so a frame made
// after a fetch still shows the right count and columns.
CCacheFrame* CCacheDoc::CreateFrame() {
    if (!m_frame) {
        m_frame = new CCacheFrame(*m_records);
        m_frame->StructureView()->SetProcess(m_processId);
        m_frame->StructureView()->SetHandle(m_cacheHandle);
        m_frame->ShowRecordCount(m_countText);
        ApplyStructure();
    }
    return m_frame;
}

// The text is kept even without a frame, for CreateFrame to show later.
void CCacheDoc::ShowCount(const QString& text) {
    m_countText = text;
    if (m_frame) m_frame->ShowRecordCount(text);
}

bool CCacheDoc::IsRunning(std::uint32_t pid) const {
    return m_services.m_isRunning ? m_services.m_isRunning(pid) : IsProcessRunning(pid);
}

void CCacheDoc::ApplyStructure() {
    m_records->SetStructure(m_structure);
    if (!m_frame) return;
    m_frame->StructureView()->FillMembers(m_structure);
    m_frame->ResetColumnWidths();
}

bool CCacheDoc::DefineStructure(QWidget* parent) {
    // Refused during a fetch, because the worker is reading records by the size taken from the
    // present structure.
    if (Fetching() || !m_services.m_define) return false;
    if (!m_services.m_define(parent, m_cacheName, m_instanceName, m_structure)) return false;
    ApplyStructure();
    return true;
}

void CCacheDoc::RefreshData() {
    // No signal here: the fetch already running emits Refreshed when it ends.
    if (Fetching()) return;
    auto tell = [this](const std::string& text) {
        if (m_services.m_notifier) m_services.m_notifier->Notify(text, {});
    };
    // Old rows go first, so a refresh that fails leaves no stale records on show.
    m_records->ClearRecords();
    ShowCount(QStringLiteral("No records"));
    std::string error;
    const std::int32_t recordSize = CheckedRecordSize(m_structure, error);
    if (!error.empty()) {
        tell(error);
        emit Refreshed();
        return;
    }
    // Held locally until the checks have passed, so each early return below unloads the agent
    // again.
    auto fetch = std::make_unique<Fetch>();
    int code = 0;
    QString reason;
    if (m_services.m_loader)
        fetch->m_agent =
            m_services.m_loader->Load(QString::fromLatin1(kAgentLibraryFile), code, reason);
    if (!fetch->m_agent) {
        tell("Cannot Load E1Agent.DLL");
        emit Refreshed();
        return;
    }
    fetch->m_fetch = reinterpret_cast<JDECacheFetchProcessorFn>(
        fetch->m_agent->Resolve("JDECacheFetchProcessor", code));
    if (!fetch->m_fetch) {
        tell("Get Proc address failed");
        emit Refreshed();
        return;
    }
    // What stands in the frame's edit fields wins over the stored process and handle.
    const std::uint32_t pid =
        m_frame ? ParseProcessId(m_frame->StructureView()->ProcessText().toStdU16String())
                : m_processId;
    const QString handleText = m_frame ? m_frame->StructureView()->HandleText() : m_cacheHandle;
    const std::optional<std::uint64_t> handle = ParseCacheHandle(handleText.toStdU16String());
    if (!handle) {
        // Wider than any handle: it names no cache, and no wrapped number is asked for.
        m_available = false;
        if (m_services.m_notifier)
            m_services.m_notifier->Notify("Invalid Cache", "The handle does not fit in 64 bits.");
        emit Refreshed();
        return;
    }

    m_fetch = std::move(fetch);
    // EndWorker leaves the flag set, so it must be cleared before the thread starts, or the new
    // fetch would be told to stop at once.
    m_stop.store(false);
    if (m_frame) {
        m_progress = new QProgressDialog(QStringLiteral("Fetching the cache records..."),
                                         QStringLiteral("Cancel"), 0, 0, m_frame);
        m_progress->setWindowTitle(Title());
        // A fetch that ends within half a second shows no dialog.
        m_progress->setMinimumDuration(500);
        connect(m_progress, &QProgressDialog::canceled, this, &CCacheDoc::StopFetch);
    }
    ShowCount(QStringLiteral("Fetching the records..."));
    JDECacheFetchProcessorFn call = m_fetch->m_fetch;
    // The numbers and the entry point are captured by value, so later edits in the frame do not
    // reach a running fetch.
    m_worker = std::thread([this, call, pid, handle = *handle, recordSize] {
        auto records = std::make_shared<FetchedRecords>();
        // Queued to the document, like the end: dropped by Qt if it is gone by then.
        const auto progress = [this](std::size_t count) {
            QMetaObject::invokeMethod(
                this,
                [this, count] {
                    if (Fetching())
                        ShowCount(QStringLiteral("Fetching the records... %L1 so far")
                                      .arg(qulonglong(count)));
                },
                Qt::QueuedConnection);
        };
        const FetchResult result =
            FetchRecords(call, pid, handle, recordSize, *records, &m_stop, progress);
        // The worker's last act: FetchDone runs on the document's thread, and the shared pointer
        // carries the records there without copying them.
        QMetaObject::invokeMethod(
            this, [this, result, records, pid] { FetchDone(result, records, pid); },
            Qt::QueuedConnection);
    });
}

void CCacheDoc::FetchDone(FetchResult result, std::shared_ptr<FetchedRecords> records,
                          std::uint32_t pid) {
    EndWorker();
    const auto tell = [this](const QString& text) {
        if (m_services.m_notifier) m_services.m_notifier->Notify(text.toStdString(), {});
    };
    // Read before the records are moved into the model below.
    const std::size_t count = records->m_count;
    if (result == FetchResult::InvalidCache) {
        m_available = false;
        // A process that is gone is said so: its caches went with it.
        if (!IsRunning(pid)) {
            const QString ended = QStringLiteral("Process %1 has ended").arg(pid);
            ShowCount(QStringLiteral("No records: process %1 has ended").arg(pid));
            tell(ended);
        } else {
            ShowCount(QStringLiteral("No records: invalid cache"));
            tell(QStringLiteral("Invalid Cache"));
        }
    } else {
        m_records->SetRecords(std::move(*records));
        // A cancelled fetch keeps the rows it has: 250 records read "Fetched 250 of at least 251".
        if (result == FetchResult::Stopped)
            ShowCount(QStringLiteral("Fetched %L1 of at least %L2 records: the fetch was "
                                     "cancelled, so the list is partial")
                          .arg(qulonglong(count))
                          .arg(qulonglong(count + 1)));
        else if (count == 0)
            ShowCount(QStringLiteral("No records"));
        else if (count == 1)
            ShowCount(QStringLiteral("1 record"));
        else
            ShowCount(QStringLiteral("%L1 records").arg(qulonglong(count)));
    }
    emit Refreshed();
}

// Joins the worker, then lets the agent go.
void CCacheDoc::EndWorker() {
    // The order matters: ask the worker to stop, wait for it, and only then unload the library
    // whose code it was running. With no thread started, joinable() is false and the call does no
    // harm.
    m_stop.store(true);
    if (m_worker.joinable()) m_worker.join();
    m_fetch.reset();
    if (m_progress) {
        m_progress->deleteLater();
        m_progress = nullptr;
    }
}

}  // namespace sondar::gui
