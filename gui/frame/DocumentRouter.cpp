/*
 * Turns the frame's commands and pane signals into actions on log documents. A path goes through
 * Open, then an archive listing if the file is packed, and the new document waits in m_pending
 * until its Opened signal reaches Shown. From there it lives in m_documents, which is what
 * DocumentOf, Active and DocumentShowing search, so a document counts as open exactly while it is
 * in that list. Handlers that touch the menus, caption or analysis panes first test for the active
 * document, since background tabs keep sending signals. When a document closes or its model is
 * replaced, rows of models no longer shown are cleared.
 */
#include "frame/DocumentRouter.h"

#include "app/Commands.h"
#include "dialogs/WindowsDialog.h"
#include "documents/ArchiveListJob.h"
#include "documents/DocumentArea.h"
#include "documents/LogDocument.h"
#include "frame/MainFrame.h"
#include "load/FollowLog.h"
#include "load/LoadLog.h"
#include "model/FindEntries.h"
#include "model/LogModel.h"
#include "models/Cp1252Text.h"
#include "models/FindModel.h"
#include "panes/FindPane.h"
#include "panes/PaneSet.h"
#include "panes/RawDataPane.h"
#include "panes/ResultPane.h"
#include "panes/TimelinePane.h"
#include "platform/Archive.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace sondar::gui {

// Connect uses the frame's actions, panes, menus and document area straight away, so the frame
// must have built them before it creates the router.
CDocumentRouter::CDocumentRouter(CMainFrame& frame, const CProgramSettings& settings)
    : QObject(&frame), m_frame(frame), m_settings(settings), m_notifier(&frame.OwnNotifier()) {
    Connect();
}

// Defined here because the header only forward-declares CLogDocument and CArchiveListJob, and
// destroying the unique_ptr lists needs the complete types.
CDocumentRouter::~CDocumentRouter() = default;

void CDocumentRouter::Connect() {
    // The router is the context object of each connection, so Qt drops them when the router is
    // destroyed and no handler runs on a dead one.
    auto on = [this](int id, auto handler) {
        connect(m_frame.Action(id), &QAction::triggered, this, handler);
    };
    on(ID_FILE_OPEN, [this] {
        const QString path = QFileDialog::getOpenFileName(&m_frame, QStringLiteral("Open"));
        if (!path.isEmpty()) Open(path);
    });
    // One command, one document, whatever its kind: its owner hears CloseRequested.
    on(ID_FILE_CLOSE, [this] { m_frame.Documents().CloseCurrent(); });
    on(ID_CLOSE_ALL, [this] { CloseAll(); });
    on(ID_ANALYZE, [this] {
        if (CLogDocument* document = Active()) document->Analyze();
    });
    // Uses toggled, which a setChecked from code also emits. FitFollowToLog therefore blocks the
    // action's signals while it copies the document's state into the check mark.
    connect(m_frame.Action(ID_FOLLOW), &QAction::toggled, this, [this](bool on) {
        if (CLogDocument* document = Active()) document->SetFollow(on);
    });
    on(ID_CLEAR_DEBUG_FILE, [this] {
        if (CLogDocument* document = Active()) document->Doc().OnClearDebugFile();
    });
    on(ID_OPEN_AS_TEXT, [this] {
        if (CLogDocument* document = Active())
            QDesktopServices::openUrl(
                QUrl::fromLocalFile(QString::fromStdString(document->Doc().m_logPath)));
    });
    connect(m_frame.Panes().Find(), &CFindPane::FindRequested, this, &CDocumentRouter::Find);
    connect(m_frame.Panes().Find(), &CFindPane::HitActivated, this, &CDocumentRouter::GoToHit);
    for (const auto& [keys, step] : {std::pair{QKeySequence(QKeySequence::FindNext), 1},
                                     std::pair{QKeySequence(QKeySequence::FindPrevious), -1}}) {
        // These two actions are created here and added to the frame just to make their shortcuts
        // work. The application-wide context lets F3 act also when the focus is in another window
        // of the program, such as a floating pane.
        auto* hit = new QAction(
            step > 0 ? QStringLiteral("Next Hit") : QStringLiteral("Previous Hit"), &m_frame);
        hit->setShortcut(keys);
        hit->setShortcutContext(Qt::ApplicationShortcut);
        // The init-capture copies the step, because before C++20 a structured binding cannot be
        // captured by its plain name.
        connect(hit, &QAction::triggered, this, [this, step = step] { StepHit(step); });
        m_frame.addAction(hit);
    }
    for (int id : {kCachePane, kLongTasksPane, kErrorsPane, kTimingGapsPane})
        connect(m_frame.Panes().Result(id), &CResultPane::GoToEntry, this,
                &CDocumentRouter::GoToEntry);
    CTimelinePane* timeline = m_frame.Panes().Timeline();
    connect(timeline, &CTimelinePane::GoToEntry, this, &CDocumentRouter::GoToEntry);
    // The text is put in the field so that the pane shows what was searched, and the search is
    // then started directly, as if the user had asked for it there.
    connect(timeline, &CTimelinePane::FindCalls, this, [this](const QString& text) {
        CFindPane& find = *m_frame.Panes().Find();
        find.show();
        find.raise();
        find.Field()->setText(text);
        Find(text);
    });
    connect(&m_frame.Menus(), &CMenus::RecentFileChosen, this, [this](const QString& path) {
        // A recent file that no longer opens leaves the list.
        Open(path, [this, path](OpenOutcome outcome) {
            // A Cancelled outcome, as when the question for an archive entry is dismissed, keeps
            // the file in the list.
            if (outcome == OpenOutcome::Failed) m_frame.RemoveRecentFile(path);
        });
    });
    on(ID_NEW_HORZ_TAB_GROUP, [this] { m_frame.Documents().NewGroup(Qt::Vertical); });
    on(ID_NEW_VERT_TAB_GROUP, [this] { m_frame.Documents().NewGroup(Qt::Horizontal); });
    on(ID_WINDOW_MANAGER, [this] { ManageWindows(); });
    // The next and the previous pane of a document window: its two views.
    auto otherView = [this] {
        // With two views, next and previous are the same move: from the tree to the detail view,
        // and from anywhere else to the tree.
        CLogDocument* document = Active();
        if (!document) return;
        QWidget* tree = document->Frame()->ThreadView();
        (tree->hasFocus() ? static_cast<QWidget*>(document->Frame()->DetailView()) : tree)
            ->setFocus();
    };
    on(ID_NEXT_PANE, otherView);
    on(ID_PREV_PANE, otherView);
    auto groupCommands = [this] {
        // "New Horizontal Tab Group" stacks groups one above the other.
        m_frame.Action(ID_NEW_HORZ_TAB_GROUP)
            ->setEnabled(m_frame.Documents().CanAddGroup(Qt::Vertical));
        m_frame.Action(ID_NEW_VERT_TAB_GROUP)
            ->setEnabled(m_frame.Documents().CanAddGroup(Qt::Horizontal));
    };
    groupCommands();  // off in the empty frame, also on a user toolbar
    connect(&m_frame.Documents(), &CDocumentArea::LayoutChanged, this, groupCommands);
    connect(&m_frame.Documents(), &CDocumentArea::CurrentChanged, this,
            &CDocumentRouter::ActiveChanged);
    // A window that belongs to no log gives a null document here, which Close does not find in its
    // list and ignores.
    connect(&m_frame.Documents(), &CDocumentArea::CloseRequested, this,
            [this](QWidget* window) { Close(DocumentOf(window)); });
}

// Makes the path absolute, then either lists the file or opens it. With the program started in
// /home/u, "logs/a.log" becomes "/home/u/logs/a.log". An empty path is passed on unchanged.
void CDocumentRouter::Open(const QString& given, std::function<void(OpenOutcome)> then,
                           LoadOptions options) {
    // The full path: the title and the recent-file list must not depend on
    // the directory the program was started from.
    const QString path = given.isEmpty() ? given : QFileInfo(given).absoluteFilePath();
    const platform::EntryPath named = platform::SplitEntryPath(path.toStdString());
    // A path that already names its entry, such as "a.zip::b.log", skips the listing. That is also
    // why the paths ChooseEntry puts together go to OpenDocument and not back through Open.
    if (named.entry.empty() && !platform::PackingOfFile(named.file).empty()) {
        ChooseEntry(path, std::move(then), std::move(options));
        return;
    }
    OpenDocument(path, std::move(then), std::move(options));
}

void CDocumentRouter::ChooseEntry(const QString& path, std::function<void(OpenOutcome)> then,
                                  LoadOptions options) {
    // The callback must find its own job in m_listing, but it is built before the job exists. This
    // shared box is captured empty and gets the job's address once the job is in the list.
    auto self = std::make_shared<CArchiveListJob*>(nullptr);
    auto listed = [this, self, path, then, options](const CArchiveListJob::Result& result) {
        // This runs inside the job's own queued call: the job goes once it returns.
        const auto it = std::find_if(m_listing.begin(), m_listing.end(),
                                     [&](const auto& job) { return job.get() == *self; });
        // The job leaves the list before anything is opened or asked, so ListingCount no longer
        // counts it while the entry prompt waits for the user.
        if (it != m_listing.end()) {
            it->release()->deleteLater();
            m_listing.erase(it);
        }
        // A packed file that is one stream has no entries to choose from, so it opens under its
        // own path.
        if (result.stream) {
            OpenDocument(path, then, options);
            return;
        }
        // A listing that broke off fails the open only if it found nothing. If three entries were
        // read before the error, those three are still offered and the error goes to the status
        // bar.
        if (!result.whole && result.entries.empty()) {
            m_notifier->Notify(OutcomeMessage(LoadResult::CannotOpen),
                               path.toStdString() + ": " + result.error);
            if (then) then(OpenOutcome::Failed);
            return;
        }
        if (!result.whole)
            m_frame.statusBar()->showMessage(
                QStringLiteral("%1: %2").arg(path, QString::fromStdString(result.error)));
        // With a single entry there is nothing to ask: "/logs/a.zip" holding just "b.log" opens as
        // "/logs/a.zip::b.log".
        if (result.entries.size() == 1) {
            OpenDocument(
                path + QStringLiteral("::") + QString::fromStdString(result.entries.front().name),
                then, options);
            return;
        }
        // No value means that the user backed out. That is reported as Cancelled and without a
        // notification, unlike a file that cannot be read.
        const std::optional<QString> chosen = m_entryPrompt(&m_frame, path, result.entries);
        if (!chosen) {
            if (then) then(OpenOutcome::Cancelled);
            return;
        }
        OpenDocument(path + QStringLiteral("::") + *chosen, then, options);
    };
    // The job's address goes into the box after the constructor has returned. This works because
    // the result arrives by a queued call, so the callback cannot run before the box is filled.
    m_listing.push_back(std::make_unique<CArchiveListJob>(path.toStdString(), std::move(listed)));
    *self = m_listing.back().get();
}

// Creates the document and starts its load. m_pending owns it meanwhile, and the raw pointer
// identifies it once ownership has moved there.
void CDocumentRouter::OpenDocument(const QString& path, std::function<void(OpenOutcome)> then,
                                   LoadOptions options) {
    auto document = std::make_unique<CLogDocument>(m_settings, *m_notifier, &m_frame);
    CLogDocument* opening = document.get();
    m_pending.push_back(std::move(document));
    // Connected before Open is called, so an outcome reported during that call is not missed.
    connect(opening, &CLogDocument::Opened, this,
            [this, opening, then](OpenOutcome outcome) { Shown(opening, outcome, then); });
    opening->Open(path, std::move(options));
}

// Ends the opening of a document: it moves from m_pending to m_documents and gets its tab, or it
// is dropped. Either way the caller's `then` is told.
void CDocumentRouter::Shown(CLogDocument* document, OpenOutcome outcome,
                            const std::function<void(OpenOutcome)>& then) {
    auto it = std::find_if(m_pending.begin(), m_pending.end(),
                           [document](const auto& pending) { return pending.get() == document; });
    // An outcome for a document no longer pending is ignored, so a repeated signal can neither add
    // a second tab nor call `then` twice.
    if (it == m_pending.end()) return;
    std::unique_ptr<CLogDocument> owned = std::move(*it);
    m_pending.erase(it);
    if (outcome != OpenOutcome::Shown) {
        // Not deleted here: its own handler is still running.
        owned.release()->deleteLater();
    } else {
        // In the list before its tab is added below: a CurrentChanged raised by AddDocument leads
        // to ActiveChanged, which would otherwise not recognise the window as a log.
        m_documents.push_back(std::move(owned));
        // The tab's title follows at all times, the frame's caption only while this document is in
        // front.
        connect(document, &CLogDocument::TitleChanged, this,
                [this, document](const QString& title) {
                    m_frame.Documents().SetTitle(document->Frame(), document->TabTitle(), title);
                    if (Active() == document) m_frame.SetDocumentTitle(title);
                });
        // A new read replaces the model, so panes and hits may still show the previous one. They
        // are checked whether or not this document is active.
        connect(document, &CLogDocument::ModelChanged, this,
                &CDocumentRouter::DropRowsOfGoneModels);
        // The new model may differ in its packing, which decides whether the file can be cleared.
        connect(document, &CLogDocument::ModelChanged, this, [this, document] {
            if (Active() == document) FitCommandsToLog(document);
        });
        connect(document->Frame()->DetailView(), &CDetailView::RawTextChanged,
                m_frame.Panes().RawData(), &CRawDataPane::SetText);
        // The detail view's entry is highlighted in the Timeline that shows its model.
        CDetailView* detail = document->Frame()->DetailView();
        // Tied to the selection model the view has now. Calling setModel on a Qt view gives it a
        // new selection model, and this connection would then have to be made again.
        connect(detail->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, detail](const QModelIndex& current) {
                    const CDetailModel& shown = detail->Detail();
                    if (!shown.Model()) return;
                    // A row without a call tree node yields kNone. The Timeline is then given a
                    // null entry together with the model.
                    const std::uint32_t node = shown.NodeOf(current);
                    m_frame.Panes().Timeline()->ShowEntry(
                        *shown.Model(),
                        node == CCallTree::kNone ? nullptr : shown.Tree().Entry(node));
                });
        connect(document, &CLogDocument::SelectionChanged, this, [this, document] {
            if (Active() == document) UpdatePanes(document);
        });
        // A file cut while it loaded is said so where the user looks, without a
        // box; a later load that read it whole takes the word back.
        const auto warn = [this, document, shown = std::make_shared<QString>()] {
            // `shown` remembers the warning last put up for this document. It is a shared pointer
            // because the connection stores a copy of this lambda while the direct call below uses
            // the original, and both must see the same text.
            const QString text = QString::fromStdString(document->Doc().LoadWarning());
            QStatusBar* bar = m_frame.statusBar();
            if (!text.isEmpty()) {
                bar->showMessage(text);
            } else if (!shown->isEmpty() && bar->currentMessage() == *shown) {
                // Cleared only if the bar still shows this document's own warning, so a message
                // that came later from elsewhere stays.
                bar->clearMessage();
            }
            *shown = text;
        };
        connect(document, &CLogDocument::Analyzed, this, warn);
        connect(document, &CLogDocument::StatusNote, this,
                [this](const QString& text) { m_frame.statusBar()->showMessage(text); });
        connect(document, &CLogDocument::FollowChanged, this, [this, document] {
            if (Active() == document) FitFollowToLog(document);
        });
        // A new read can change whether the log can be followed, so the command is fitted again
        // after each one.
        connect(document, &CLogDocument::Analyzed, this, [this, document] {
            if (Active() == document) FitFollowToLog(document);
        });
        connect(document, &CLogDocument::ModelGrew, this,
                [this, document](const FollowGrowth& growth) {
                    // Growth that is not on show leaves the panes alone, which spares refilling
                    // them on each addition to a busy log.
                    if (Active() != document || !Touches(*document, growth)) return;
                    UpdatePanes(document, true);
                });
        // The first load ended before the connection to Analyzed was made, so its warning is
        // fetched by hand.
        warn();
        m_frame.Documents().AddDocument(document->Frame(), document->TabTitle(), document->Title());
        // Up to a third of the frame, so the durations that find the slow thread show.
        document->Frame()->FitThreadTree(m_frame.ThreadTreeWidth(), m_frame.width() / 3);
        // Connected after the fit above, so the width set there is not stored as one the user
        // chose.
        connect(document->Frame(), &CChildFrame::ThreadTreeWidthChosen, this,
                [this](int width) { m_frame.SetThreadTreeWidth(width); });
        m_frame.AddRecentFile(QString::fromStdString(document->Doc().m_logPath));
    }
    // Called last, so that the caller finds the document in Documents() and its tab in place.
    if (then) then(outcome);
}

// Closes one document; null or one that is not open does nothing. It leaves the list first, so
// that Active and DropRowsOfGoneModels already treat it as gone, while `closing` keeps it alive
// until its window is out of the document area.
void CDocumentRouter::Close(CLogDocument* document) {
    auto it = std::find_if(m_documents.begin(), m_documents.end(),
                           [document](const auto& shown) { return shown.get() == document; });
    if (it == m_documents.end()) return;
    std::unique_ptr<CLogDocument> closing = std::move(*it);
    m_documents.erase(it);
    m_frame.Documents().RemoveDocument(closing->Frame());
    DropRowsOfGoneModels();
}

// Each Close shortens the list, which ends the loop. Documents still loading and archives still
// being listed are not touched.
void CDocumentRouter::CloseAll() {
    while (!m_documents.empty())
        Close(m_documents.back().get());
}

// Null for a null window and for a tab that is not a log, which is how Active tells that no log is
// in front.
CLogDocument* CDocumentRouter::DocumentOf(const QWidget* window) const {
    for (const auto& document : m_documents)
        if (window && document->Frame() == window) return document.get();
    return nullptr;
}

CLogDocument* CDocumentRouter::Active() const {
    return DocumentOf(m_frame.Documents().CurrentDocument());
}

void CDocumentRouter::FitCommandsToLog(const CLogDocument* document) {
    QAction* clear = m_frame.Action(ID_CLEAR_DEBUG_FILE);
    // The normal tip is stored on the action the first time, before it can be overwritten, so it
    // can be put back for the next plain log.
    if (!clear->property("plainToolTip").isValid())
        clear->setProperty("plainToolTip", clear->toolTip());
    const bool packed = document && !document->Model()->m_packing.empty();
    // This turns the command off but never on, so it has to run after the step that sets the
    // commands for the document kind, as in ActiveChanged.
    if (packed) clear->setEnabled(false);
    clear->setToolTip(packed ? QStringLiteral("Clear Debug File: only a plain log file can be "
                                              "cleared, not a compressed log or an archive")
                             : clear->property("plainToolTip").toString());
}

// Runs when another tab becomes current. With no log in front the panes are left as they are; rows
// of a closed log are cleared by DropRowsOfGoneModels instead.
void CDocumentRouter::ActiveChanged() {
    CLogDocument* document = Active();
    m_frame.SetDocumentKind(document ? DocumentKind::Log : DocumentKind::None);
    FitCommandsToLog(document);
    m_frame.SetDocumentTitle(document ? document->Title() : QString());
    FitFollowToLog(document);
    if (document) UpdatePanes(document);
}

void CDocumentRouter::ManageWindows() {
    // The documents in tab order, as the user sees them.
    std::vector<CLogDocument*> shown;
    QStringList titles;
    // Tabs that are not logs are skipped. `shown` and `titles` grow together, so an index in the
    // dialog's list names the same document in both.
    for (QWidget* window : m_frame.Documents().Documents()) {
        if (CLogDocument* document = DocumentOf(window)) {
            shown.push_back(document);
            titles.append(document->Title());
        }
    }
    const auto active = std::find(shown.begin(), shown.end(), Active());
    // The dialog's indices refer to the list as built here. `shown` keeps its length when a
    // document is closed from the dialog, so later indices do not shift, and Activated() must name
    // a document that is still open.
    CWindowsDialog dialog(
        titles, active == shown.end() ? -1 : int(active - shown.begin()),
        [this, &shown](int i) { Close(shown[std::size_t(i)]); }, &m_frame);
    dialog.exec();
    if (dialog.Activated() >= 0)
        m_frame.Documents().Activate(shown[std::size_t(dialog.Activated())]->Frame());
}

// Compares the model's address, not the file: once a log is read again, its former model belongs
// to no document even though the path is the same.
CLogDocument* CDocumentRouter::DocumentShowing(const CLogModel* model) const {
    for (const auto& document : m_documents)
        if (model && document->Model().get() == model) return document.get();
    return nullptr;
}

CLogDocument* CDocumentRouter::FindDocument() const {
    return DocumentShowing(m_frame.Panes().Find()->Hits().Model().get());
}

void CDocumentRouter::DropRowsOfGoneModels() {
    CPaneSet& panes = m_frame.Panes();
    // The analysis panes and the Find list are tested separately, because they can show different
    // logs.
    if (panes.ShownModel() && !DocumentShowing(panes.ShownModel())) panes.ClearAnalysisPanes();
    CFindModel& hits = panes.Find()->Hits();
    if (hits.Model() && !DocumentShowing(hits.Model().get())) {
        hits.Clear();
        // An empty list is headed for the log in front.
        if (CLogDocument* active = Active()) panes.Find()->AdaptColumns(active->Model()->m_format);
    }
}

void CDocumentRouter::Find(const QString& text) {
    CLogDocument* document = Active();
    // A log that is being read is not searched; the previous hits stay in the list.
    if (!document || document->Loading()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::shared_ptr<const CLogModel>& model = document->Model();
    CFindPane& pane = *m_frame.Panes().Find();
    // The search gets the text converted by ToCp1252, while the pane's match gets it as typed. The
    // hits are handed over with their model, which keeps their entries alive after the log closes.
    pane.Hits().SetHits(model, FindEntries(*model, ToCp1252(text)));
    pane.SetMatch(text);
    pane.AdaptColumns(model->m_format);
    QApplication::restoreOverrideCursor();
}

// F3 and Shift+F3: the hit after or before the current one of the list, in
// the detail view; the first or the last when none is current.
void CDocumentRouter::StepHit(int step) {
    CFindPane& pane = *m_frame.Panes().Find();
    const int hits = pane.Hits().rowCount();
    // Hits whose log is no longer shown cannot be visited, so the step ends before the current row
    // moves.
    if (hits == 0 || !FindDocument()) return;
    const int current = pane.Results()->currentIndex().row();
    // An invalid current index has row -1. With 5 hits and none current, F3 goes to row 0 and
    // Shift+F3 to row 4. From row 4, F3 gives 5, which is out of range: the list does not wrap
    // around.
    const int next = current < 0 ? (step > 0 ? 0 : hits - 1) : current + step;
    if (next < 0 || next >= hits) {
        m_frame.statusBar()->showMessage(
            step > 0 ? QStringLiteral("No later hit") : QStringLiteral("No earlier hit"), 3000);
        return;
    }
    const QModelIndex row = pane.Hits().index(next, 0);
    pane.Results()->selectionModel()->setCurrentIndex(
        row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pane.Results()->scrollTo(row);
    // Making a row current does not activate it in a Qt view, so the jump to the entry is made
    // here.
    GoToHit(next);
}

void CDocumentRouter::GoToHit(int row) {
    const CLogDetail* hit = m_frame.Panes().Find()->Hits().Hit(row);
    CLogDocument* document = FindDocument();
    if (!hit || !document) return;
    // The tab comes to the front before the entry is selected, because the SelectionChanged
    // handler updates the panes for the active document alone.
    m_frame.Documents().Activate(document->Frame());
    document->SelectEntry(*hit);
}

// The document whose model holds the entry: a pane may still show rows of
// another document than the active one (the caches stay on a thread node).
void CDocumentRouter::GoToEntry(const CLogDetail& entry) {
    for (const auto& document : m_documents) {
        const CLogModel& model = document->Doc().Model();
        // The entry's index must lead back to this very object. Entry 7 of another log has the
        // same index but a different address, so it does not match. The bounds test comes first
        // because that log may be shorter.
        if (entry.m_index >= model.m_entries.size() || model.m_entries[entry.m_index] != &entry)
            continue;
        m_frame.Documents().Activate(document->Frame());
        document->SelectEntry(entry);
        return;
    }
}

void CDocumentRouter::FitFollowToLog(const CLogDocument* document) {
    QAction* follow = m_frame.Action(ID_FOLLOW);
    if (!follow->property("plainToolTip").isValid())
        follow->setProperty("plainToolTip", follow->toolTip());
    // Without a document the action gets its normal tip and is unchecked, but its enabled state is
    // left as it was.
    const bool plain = !document || document->Doc().Followable();
    // Without this, setChecked would emit toggled and run SetFollow on the active document,
    // turning a mere display update into a command.
    const QSignalBlocker quiet(follow);
    follow->setChecked(document && document->Following());
    if (document) follow->setEnabled(plain);
    follow->setToolTip(plain ? follow->property("plainToolTip").toString()
                             : QStringLiteral("Follow: only a plain log file can be followed, not "
                                              "a compressed log, an archive or a pipe"));
}

// If the log had 4 timing gaps before and has 6 now, the answer is yes whatever node is selected.
// Otherwise the selected process, thread or user must be among those that grew, and with no
// selection the answer is no.
bool CDocumentRouter::Touches(const CLogDocument& document, const FollowGrowth& growth) {
    // The Timing Gaps pane shows the whole log's gaps.
    if (document.Model()->m_timingGaps.size() != growth.gapsBefore) return true;
    const CThreadTreeModel::Node* node = document.Frame()->ThreadView()->Selected();
    if (!node) return false;
    // The item is null when the node is of another kind, so for a thread node the process and user
    // tests fail and the thread list decides.
    const auto has = [](const auto& list, const auto* item) {
        return item && std::find(list.begin(), list.end(), item) != list.end();
    };
    return has(growth.processes, node->As<CProcess>()) ||
           has(growth.threads, node->As<CThread>()) || has(growth.users, node->As<CJASUser>());
}

void CDocumentRouter::UpdatePanes(CLogDocument* document, bool grown) {
    // A node is of the model its tree holds; without one the panes only
    // take the document's log format.
    const CThreadView& tree = *document->Frame()->ThreadView();
    // The item handed to the panes points into this node, so it is paired with the model of the
    // tree that holds the node.
    const CThreadTreeModel::Node* node = tree.Selected();
    const std::shared_ptr<const CLogModel>& model = node ? tree.Tree().Model() : document->Model();
    const TreeItem* item = node ? &node->m_item : nullptr;
    // `grown` comes from the ModelGrew handler, where the same node has more rows. A changed
    // selection or another tab fills the panes anew.
    if (grown)
        m_frame.Panes().RefreshShown(model, item);
    else
        m_frame.Panes().UpdatePanes(model, item);
}

}  // namespace sondar::gui
