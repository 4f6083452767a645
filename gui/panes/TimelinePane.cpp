/*
 * Turns the node chosen in the tree into a timeline and carries out what the context menu offers.
 * Show lays the node out, keeps it in m_item and hands model and layout to the view; the menu
 * later reads span, layout and model back from the view. A trace export is the one job that can
 * outlive its call: ExportTrace opens the target and parks the job in m_export, a worker counts
 * lines if the model's format is 0, and FinishExport takes the job back on the UI thread and
 * writes it. Refusal, failure and success are each told by TraceExported.
 */
#include "panes/TimelinePane.h"

#include "base/Notifier.h"
#include "export/LineNumbers.h"
#include "export/Output.h"
#include "export/TraceWriter.h"
#include "model/LogModel.h"
#include "panes/TimelineLegend.h"
#include "panes/TimelineText.h"
#include "panes/TimelineView.h"
#include "platform/WholeFile.h"
#include "text/Cp1252.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QVBoxLayout>

#include <string>
#include <thread>

namespace sondar::gui {

CTimelinePane::CTimelinePane(QWidget* parent)
    : CPane(kTimelinePane, QStringLiteral("Timeline"), QStringLiteral("TimelinePane"), parent) {
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new QLabel(content);
    m_header->setObjectName(QStringLiteral("TimelineHeader"));
    m_view = new CTimelineView(content);
    // With this policy Qt emits customContextMenuRequested instead of calling the view's
    // contextMenuEvent; the connection below depends on it.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_legend = new CTimelineLegend(content);
    layout->addWidget(m_header);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_legend);
    setWidget(content);
    // Focus given to the pane lands on the chart, so its keys work without a click first.
    setFocusProxy(m_view);
    connect(m_view, &CTimelineView::EntryChosen, this, &CTimelinePane::GoToEntry);
    // The point is the viewport's, as the scroll area hands it on.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        // exec returns once the menu has closed, and the menu is deleted at the end of this block,
        // after the chosen action has run.
        if (std::unique_ptr<QMenu> menu = MenuAt(at))
            menu->exec(m_view->viewport()->mapToGlobal(at));
    });
    m_focus = new QAction(QStringLiteral("Timeline"), this);
    m_focus->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    m_focus->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_focus, &QAction::triggered, this, [this] {
        show();
        raise();
        m_view->setFocus(Qt::ShortcutFocusReason);
    });
}

void CTimelinePane::Show(std::shared_ptr<const CLogModel> model, const TreeItem& item) {
    if (!model) {
        Clear();
        return;
    }
    // Both must match, the model by address and the node by value. Clear and Forget empty m_item,
    // so the next Show gets past this test even for the node that is still in view.
    if (model.get() == m_view->Model().get() && m_item == item) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An item that is none of the three kinds leaves this layout and the header empty, and the
    // view is then given an empty chart.
    CTimelineLayout layout;
    QString header;
    if (const CProcess* process = ItemAs<CProcess>(item)) {
        layout = CTimelineLayout::ForProcess(*model, *process);
        header = QStringLiteral(" Process: %1").arg(process->m_pid);
    } else if (const CThread* thread = ItemAs<CThread>(item)) {
        layout = CTimelineLayout::ForThread(*model, *thread);
        header = QStringLiteral(" Process: %1 Thread: %2").arg(thread->m_pid).arg(thread->m_tid);
    } else if (const CJASUser* user = ItemAs<CJASUser>(item)) {
        layout = CTimelineLayout::ForUser(*model, *user);
        header = QStringLiteral(" User: %1").arg(QString::fromStdString(ToUtf8(user->m_name)));
    }
    // Noted before SetLayout, whose signals may reach code that asks the pane about its node.
    m_item = item;
    m_header->setText(header);
    m_view->SetLayout(std::move(model), std::move(layout));
    QApplication::restoreOverrideCursor();
}

void CTimelinePane::Clear() {
    m_item.reset();
    m_header->clear();
    m_view->Clear();
}

const CLogModel* CTimelinePane::ShownModel() const {
    return m_view->Model().get();
}

QString CTimelinePane::HeaderText() const {
    return m_header->text();
}

void CTimelinePane::ShowEntry(const CLogModel& model, const CLogDetail* entry) {
    // Spans are found by the address of their entry, so an entry of another model could not match
    // and would only clear the highlight.
    if (&model != ShownModel()) return;
    if (entry)
        m_view->ShowEntry(*entry);
    else
        m_view->Select(std::nullopt, false);
}

// Builds a fresh menu for each request. The actions capture the span, name and function by value,
// so they act on what was under the point when the menu opened, even if the selection moves on.
std::unique_ptr<QMenu> CTimelinePane::MenuAt(QPoint viewportPoint) {
    auto menu = std::make_unique<QMenu>(m_view);
    std::optional<CTimelineView::Selected> span;
    // A block that stands for one span is the target. A merged block leaves the target empty, as
    // no one span is meant, and the actions on a span are greyed out. Only a point with no block
    // at all falls back to the selection.
    if (const auto hit = m_view->BlockAt(viewportPoint); hit && hit->second.count == 1)
        span = CTimelineView::Selected{hit->first, hit->second.span};
    else if (!m_view->BlockAt(viewportPoint))
        span = m_view->Selection();  // from the keyboard: the selected span
    QString name;
    QString function;
    if (span) {
        // The model can be read here without a null check: a span comes from a laid-out lane, and
        // the view gets its layout together with the model.
        const CTimelineLane& lane = m_view->Layout().Lanes()[std::size_t(span->lane)];
        name = SpanName(lane, span->span);
        function = CallsSearchText(lane, span->span, m_view->Model()->m_format);
    }
    QAction* copy = menu->addAction(QStringLiteral("Copy name"));
    copy->setEnabled(!name.isEmpty());
    connect(copy, &QAction::triggered, this, [name] { QApplication::clipboard()->setText(name); });
    QAction* find = menu->addAction(QStringLiteral("Find calls of this function"));
    find->setEnabled(!function.isEmpty());
    connect(find, &QAction::triggered, this, [this, function] { emit FindCalls(function); });
    menu->addSeparator();
    QAction* zoom = menu->addAction(QStringLiteral("Zoom to span"));
    // This also guards the dereference in the handler below, because a disabled action is not
    // triggered.
    zoom->setEnabled(span.has_value());
    connect(zoom, &QAction::triggered, this, [this, span] { m_view->ZoomTo(*span); });
    QAction* all = menu->addAction(QStringLiteral("Show everything"));
    all->setEnabled(!m_view->Layout().empty());
    connect(all, &QAction::triggered, m_view, &CTimelineView::ShowAll);
    menu->addSeparator();
    QAction* save = menu->addAction(QStringLiteral("Save as Image..."));
    save->setEnabled(!m_view->Layout().empty());
    connect(save, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as Image"),
                                                          QStringLiteral("timeline.png"),
                                                          QStringLiteral("PNG images (*.png)"));
        if (!path.isEmpty()) SaveImage(path);
    });
    QAction* trace = menu->addAction(QStringLiteral("Export Trace..."));
    // Greyed out while an export runs, since m_export holds a single job; ExportTrace tests the
    // same conditions again for callers that do not come through the menu.
    trace->setEnabled(m_item.has_value() && m_view->Model() != nullptr && !m_export);
    connect(trace, &QAction::triggered, this, [this] {
        const QString path = AskTraceFile();
        if (!path.isEmpty()) ExportTrace(path);
    });
    return menu;
}

QString CTimelinePane::AskTraceFile() {
    // A chooser that has been set replaces the dialog entirely, and its empty answer means
    // cancelled just as the dialog's does.
    if (m_traceChooser) return m_traceChooser();
    QFileDialog dialog(this, QStringLiteral("Export Trace"), QString(),
                       QStringLiteral("Trace files (*.json)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("json"));
    dialog.selectFile(QStringLiteral("trace.json"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

namespace {

// The line of the file each entry came from, counted on a worker thread; the
// result reaches the UI thread through a queued call. Deleting the job waits
// for the worker, and nothing arrives late.
class CEntryLinesJob final : public QObject {
public:
    using Done = std::function<void(std::vector<std::uint32_t>)>;
    // The worker owns its copies of path and callback and uses the job only as the receiver of the
    // queued call. It never touches the pane or the model, which belong to the UI thread.
    CEntryLinesJob(std::string path, std::uint32_t pidFilter, Done done) {
        m_worker = std::thread([this, path = std::move(path), pidFilter, done = std::move(done)] {
            // The get() blocks this worker, not the UI. The shared pointer lets the queued functor
            // be copied without copying the line numbers, which are moved out once at delivery.
            auto lines = std::make_shared<std::vector<std::uint32_t>>(
                StartKernelEntryLines(path, pidFilter).get());
            // Queued to this object: dropped by Qt if the job is gone by then.
            QMetaObject::invokeMethod(
                this, [done, lines] { done(std::move(*lines)); }, Qt::QueuedConnection);
        });
    }
    ~CEntryLinesJob() override {
        // Destroying a std::thread that is still joinable ends the program, so the join is
        // required; it can hold up the caller until the count is done.
        if (m_worker.joinable()) m_worker.join();
    }

private:
    std::thread m_worker;
};

}  // namespace

// What an export needs from its start to its end. The shared model keeps the log alive if the pane
// shows another one, or nothing, before the worker is done.
struct CTimelinePane::TraceExport {
    QString path;
    std::shared_ptr<const CLogModel> model;
    TraceNode node;
    std::unique_ptr<platform::WholeFileWriter> file;
    std::unique_ptr<CEntryLinesJob> lines;
};

// Defined here because the header only declares TraceExport, and the unique_ptr needs the complete
// type to delete it. Closing the pane during a count waits for the worker.
CTimelinePane::~CTimelinePane() = default;

void CTimelinePane::ExportTrace(const QString& path) {
    const std::shared_ptr<const CLogModel>& model = m_view->Model();
    if (!model || !m_item || m_export) {
        emit TraceExported(path, false);
        return;
    }
    auto job = std::make_unique<TraceExport>();
    job->path = path;
    job->model = model;
    // ItemAs yields null for the kinds that do not match, so the node carries the one that was
    // selected.
    job->node.process = ItemAs<CProcess>(*m_item);
    job->node.thread = ItemAs<CThread>(*m_item);
    job->node.user = ItemAs<CJASUser>(*m_item);
    // The target is checked and its temporary file made first, so a refusal comes at once.
    std::string error;
    job->file = platform::WholeFileWriter::Open(QFile::encodeName(path).toStdString(), error);
    if (!job->file) {
        if (m_notifier) m_notifier->Notify("The trace could not be exported.", error);
        emit TraceExported(path, false);
        return;
    }
    // Must come before either way on: FinishExport takes its job from m_export, and Exporting()
    // has to be true while the worker counts.
    m_export = std::move(job);
    if (model->m_format != 0) {  // a JAS log's trace gives no line numbers
        // Runs at once, so here TraceExported is emitted before ExportTrace returns; with a worker
        // it comes later.
        FinishExport({});
        return;
    }
    // The callback may hold this pane because m_export owns the job and is destroyed with the
    // pane, which drops a call still queued.
    m_export->lines = std::make_unique<CEntryLinesJob>(
        model->m_logPath, model->m_pidFilter,
        [this](std::vector<std::uint32_t> lines) { FinishExport(std::move(lines)); });
}

void CTimelinePane::FinishExport(std::vector<std::uint32_t> lines) {
    // Emptying m_export first means that a listener of TraceExported already finds Exporting()
    // false and can start the next export.
    std::unique_ptr<TraceExport> job = std::move(m_export);
    // Called from the job's own queued call: it goes once that has returned.
    if (job->lines) job->lines.release()->deleteLater();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool written = false;
    {
        // The inner scope destroys the Output before Commit, so nothing writes to the stream after
        // the file is completed.
        Output out(job->file->Stream());  // flushed before the stream closes
        WriteTrace(*job->model, out, std::move(lines), job->node);
        written = out.Flush();
    }
    // A failed write leaves its error on the stream, which Commit reports.
    std::string error;
    // Commit stands on the left so that it runs even when the flush failed; the other way round,
    // the short circuit would skip it and lose the reason.
    const bool ok = job->file->Commit(error) && written;
    QApplication::restoreOverrideCursor();
    if (!ok && m_notifier) m_notifier->Notify("The trace could not be exported.", error);
    emit TraceExported(job->path, ok);
}

// Saves what is in view at the present zoom and scroll, not the whole log.
bool CTimelinePane::SaveImage(const QString& path) const {
    return m_view->Picture().save(path, "PNG");
}

}  // namespace sondar::gui
