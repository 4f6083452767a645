#include "documents/LogDocument.h"

#include "app/ProgramSettings.h"
#include "documents/FollowJob.h"
#include "documents/LoadJob.h"
#include "model/LogModel.h"
#include "models/Cp1252Text.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "text/Cp1252.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"
#include "views/ViewSetup.h"

#include <QFileInfo>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>
#include <optional>

namespace sondar::gui {

CLogDocument::CLogDocument(const CProgramSettings& settings, INotifier& notifier, QWidget* window)
    : m_settings(settings),
      m_detailFont(SettingsFont(settings.Settings().m_fontName, settings.Settings().m_fontHeight)),
      m_frame(new CChildFrame(m_detailFont)),
      m_window(window) {
    connect(&settings, &CProgramSettings::SettingsChanged, this,
            [this](const CSondarSettings& now) {
                m_detailFont = SettingsFont(now.m_fontName, now.m_fontHeight);
            });
    m_doc.m_notifier = &notifier;
    // The detail view shows no node of a new model; the tree shows its nodes.
    connect(this, &CLogDocument::ModelChanged, m_frame->DetailView(), &CDetailView::ClearDetail);
    connect(this, &CLogDocument::ModelChanged, m_frame->ThreadView(), &CThreadView::ShowModel);
    connect(m_frame->ThreadView(), &CThreadView::SelectionChanged, this, [this] {
        CThreadView& tree = *m_frame->ThreadView();
        if (const CThreadTreeModel::Node* node = tree.Selected()) {
            // Options may have changed the font since the last fill.
            if (m_frame->DetailView()->font() != m_detailFont)
                m_frame->DetailView()->setFont(m_detailFont);
            m_frame->DetailView()->setUpdatesEnabled(false);
            m_frame->DetailView()->FillDetail(tree.Tree().Model(), node->m_item);
            m_frame->DetailView()->setUpdatesEnabled(true);
        }
        Retitle();
        emit SelectionChanged();
    });
    connect(m_frame->ThreadView(), &CThreadView::WriteMessageRequested, this,
            &CLogDocument::WriteMessage);
}

void CLogDocument::WriteMessage() {
    const CThreadTreeModel::Node* node = m_frame->ThreadView()->Selected();
    const CThread* thread = node ? node->As<CThread>() : nullptr;
    // A compressed log or an archive is not a file a line can be added to.
    if (!thread || !m_doc.Model().m_packing.empty()) return;
    std::string error;
    const auto file = platform::AppendFile::Open(m_doc.m_logPath, error);
    if (!file) {
        m_doc.m_notifier->Notify("Failed to open file for writing", m_doc.m_logPath + ": " + error);
        return;
    }
    // The moment of the command, not of the confirmation.
    const platform::LocalTime now = platform::ToLocalTime(m_clock());
    const std::optional<QString> text = m_prompt(m_frame);
    if (!text) return;
    // A character the code page lacks is written as its default character.
    std::string bytes = ToCp1252(*text);
    std::replace(bytes.begin(), bytes.end(), '\0', '?');
    if (!file->Write(MarkerLine(now, thread->m_pid, thread->m_tid, bytes), error))
        m_doc.m_notifier->Notify("Failed to write to file", m_doc.m_logPath + ": " + error);
}

void CLogDocument::SelectEntry(const CLogDetail& entry) {
    const CLogModel& model = m_doc.Model();
    CThreadView& tree = *m_frame->ThreadView();
    std::optional<TreeItem> owner;
    if (model.m_format == 0) {
        const CProcess* process = model.ProcessOf(entry.m_pid);
        if (!process) return;
        const CThread* thread = process->FindThread(entry.m_tid);
        if (!thread) return;
        // A selected process shows the entries of all its threads; an entry of
        // another process is reached through its own thread.
        const CThreadTreeModel::Node* selected = tree.Selected();
        if (!selected || selected->As<CProcess>() != process) owner = thread;
    } else {
        const CJASUser* user = model.OwnerOf(entry).user;
        if (!user) return;
        owner = user;
    }
    if (owner) {
        const QModelIndex node = tree.Tree().IndexOf(*owner);
        if (tree.Tree().NodeAt(node) != tree.Selected())
            tree.selectionModel()->select(
                node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        tree.scrollTo(node);
    }
    CDetailView& detail = *m_frame->DetailView();
    const QModelIndex shown = detail.Detail().IndexOf(detail.Detail().Tree().Find(&entry));
    if (!shown.isValid()) return;
    detail.setCurrentIndex(shown);
    detail.scrollTo(shown);
    detail.setFocus();
}

// "PATH - Process: 4576", "PATH - Process: 4576 Thread: 3268" or "PATH - User: JDE".
void CLogDocument::Retitle() {
    const CThreadTreeModel::Node* node = m_frame->ThreadView()->Selected();
    if (!node) return;
    const QString path = ShownPath();
    if (const CProcess* process = node->As<CProcess>())
        SetTitle(QStringLiteral("%1 - Process: %2").arg(path).arg(process->m_pid));
    else if (const CThread* thread = node->As<CThread>())
        SetTitle(QStringLiteral("%1 - Process: %2 Thread: %3")
                     .arg(path)
                     .arg(thread->m_pid)
                     .arg(thread->m_tid));
    else if (const CJASUser* user = node->As<CJASUser>())
        SetTitle(QStringLiteral("%1 - User: %2")
                     .arg(path, QString::fromStdString(ToUtf8(user->m_name))));
}

CLogDocument::~CLogDocument() {
    m_follow.reset();
    m_job.reset();  // stops the load and waits for its worker
    delete m_progress.data();
    delete m_frame.data();
}

QString CLogDocument::ShownPath() const {
    const QString path = QString::fromStdString(m_doc.m_logPath);
    const std::string& warning = m_doc.LoadWarning();
    if (warning.empty()) return path;
    // The warning is "PATH: reason".
    const std::size_t skip = m_doc.m_logPath.size() + 2;
    const std::string reason = warning.size() > skip && warning.starts_with(m_doc.m_logPath)
                                   ? warning.substr(skip)
                                   : std::string(kChangedWhileReading);
    return QStringLiteral("%1 (%2)").arg(path, QString::fromStdString(reason));
}

QString CLogDocument::TabTitle() const {
    const QString path = QString::fromStdString(m_doc.m_logPath);
    if (path.isEmpty() || !m_title.startsWith(path)) return m_title;
    // An archive's entry keeps both names: "mail.zip::server/jde.log".
    const platform::EntryPath named = platform::SplitEntryPath(m_doc.m_logPath);
    QString name = QFileInfo(QString::fromStdString(named.file)).fileName();
    if (!named.entry.empty()) name += QStringLiteral("::") + QString::fromStdString(named.entry);
    return name + m_title.mid(path.size());
}

void CLogDocument::SetTitle(const QString& title) {
    m_title = title;
    emit TitleChanged(title);
}

void CLogDocument::Open(const QString& path, LoadOptions options) {
    m_doc.m_logPath = path.toStdString();
    m_doc.m_options = std::move(options);
    StartLoad(m_doc.NextLoadOptions(), &CLogDocument::OpenDone);
}

void CLogDocument::Analyze() {
    if (Loading()) return;
    StartLoad(m_doc.NextLoadOptions(), &CLogDocument::AnalyzeDone);
}

void CLogDocument::StartLoad(LoadOptions options, Done done) {
    // The settings as they are now; a change made while the load runs waits for the next one.
    options.analysis = m_settings.Settings().m_analysis;
    m_cancelled = false;
    m_progress = new QProgressDialog(
        QStringLiteral("Reading %1").arg(QString::fromStdString(m_doc.m_logPath)),
        QStringLiteral("Cancel"), 0, 1000, m_window);
    m_progress->setWindowTitle(QStringLiteral("Sondar"));
    // Enter meant for a message box must not stop a load: Cancel is never the default.
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_progress);
    cancel->setAutoDefault(false);
    cancel->setDefault(false);
    m_progress->setCancelButton(cancel);
    // The bar is moved directly: the dialog's own setValue runs the event loop
    // when the dialog is modal, and the end of the load, arriving there, would
    // delete the dialog under its own call.
    m_bar = new QProgressBar(m_progress);
    m_bar->setRange(0, 1000);
    m_progress->setBar(m_bar);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setValue(0);  // not shown yet: only starts the clock of the delay below
    m_progress->setMinimumDuration(m_progressDelayMs);
    connect(m_progress, &QProgressDialog::canceled, this, &CLogDocument::CancelLoad);

    m_job = std::make_unique<CLoadJob>(m_doc.m_logPath, std::move(options),
                                       [this, done](std::shared_ptr<LoadOutcome> outcome) {
                                           EndLoad();
                                           (this->*done)(std::move(outcome));
                                       });
    connect(m_job.get(), &CLoadJob::Progress, this, &CLogDocument::ShowProgress);
}

void CLogDocument::SetProgressDelay(int ms) {
    m_progressDelayMs = ms;
    if (m_progress) m_progress->setMinimumDuration(ms);
}

void CLogDocument::ShowProgress(int permille) {
    // Runs no events: nothing can end the load or close the document in here.
    if (m_job && m_bar) m_bar->setValue(permille);
}

void CLogDocument::CancelLoad() {
    if (!m_job || m_cancelled) return;
    m_cancelled = true;
    m_job->Stop();
    if (m_progress) m_progress->hide();
}

void CLogDocument::EndLoad() {
    // The worker has posted its last word, and this runs inside the job's own
    // queued call: the job and the dialog go once it has returned, and no
    // later progress reaches them.
    disconnect(m_job.get(), nullptr, this, nullptr);
    m_job.release()->deleteLater();
    if (m_progress) {
        // A load quicker than the dialog's delay leaves its clock running, and
        // a modal message about the loaded log would run the event loop long
        // enough for the dialog to come up over it: reset stops that clock.
        disconnect(m_progress, nullptr, this, nullptr);
        m_progress->reset();
        m_progress->hide();
        m_progress->deleteLater();
    }
    m_progress = nullptr;
    m_bar = nullptr;
}

void CLogDocument::OpenDone(std::shared_ptr<LoadOutcome> outcome) {
    // A cancelled open discards the new document, whatever was read.
    if (m_cancelled) {
        emit Opened(OpenOutcome::Cancelled);
        return;
    }
    if (!TakeLoad(std::move(*outcome))) {
        emit Opened(OpenOutcome::Failed);
        return;
    }
    SetTitle(ShownPath());
    StartFollow();
    emit Opened(OpenOutcome::Shown);
}

void CLogDocument::SetFollow(bool on) {
    if (on == m_followOn || (on && !m_doc.Followable())) return;
    m_followOn = on;
    if (on) {
        StartFollow();
    } else {
        StopFollow();
    }
    emit FollowChanged(on);
}

void CLogDocument::StopFollow() {
    // It may be in its own signal: it goes once that has returned, filing nothing more.
    if (!m_follow) return;
    m_follow->Stop();
    m_follow.release()->deleteLater();
}

void CLogDocument::StartFollow() {
    StopFollow();
    if (!m_followOn || Loading()) return;
    m_follow = std::make_unique<CFollowJob>(m_doc.Follow());
    CDetailView* detail = m_frame->DetailView();
    connect(m_follow.get(), &CFollowJob::AboutToGrow, detail, &CDetailView::KeepPlace);
    connect(m_follow.get(), &CFollowJob::Grew, this, [this](const FollowGrowth& growth) {
        m_frame->ThreadView()->Grow(growth);
        m_frame->DetailView()->Grow(growth);
        emit ModelGrew(growth);
    });
    connect(m_follow.get(), &CFollowJob::RestartNeeded, this, [this](const QString& reason) {
        StopFollow();
        emit StatusNote(QStringLiteral("%1: %2; read afresh")
                            .arg(QString::fromStdString(m_doc.m_logPath), reason));
        Analyze();
    });
}

bool CLogDocument::TakeLoad(LoadOutcome outcome) {
    // A follow files into the model it was made for: the next one is made anew.
    if (outcome.model) StopFollow();
    // The views follow the new model before a message about it comes up.
    return m_doc.TakeLoad(std::move(outcome), [this] { emit ModelChanged(m_doc.SharedModel()); });
}

void CLogDocument::AnalyzeDone(std::shared_ptr<LoadOutcome> outcome) {
    // A failed open keeps the old model; anything else replaces it.
    const bool wasCut = !m_doc.LoadWarning().empty();
    TakeLoad(std::move(*outcome));
    // The title says whether the model shown is the whole file.
    if (wasCut || !m_doc.LoadWarning().empty()) SetTitle(ShownPath());
    // A read the user stopped is not the whole file, and following it would
    // read it again at once: Follow goes off with it.
    if (m_cancelled && m_followOn) SetFollow(false);
    StartFollow();
    m_frame->ThreadView()->setFocus();
    emit Analyzed();
}

}  // namespace sondar::gui
