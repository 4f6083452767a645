/*
 * Compares two logs, or single nodes of them, and shows each result as a document of its own in
 * the frame's area. A request from the menu or from a thread tree passes through CompareWith,
 * which settles both sides and opens a second log if asked to, and then Compare, which builds the
 * result and its view. Activating a row there leads to ShowRow, which selects a matching entry in
 * each log that is still open. Logs can close or be read again while a comparison stays up, so
 * they are checked again before a row is shown.
 */
#include "frame/Comparisons.h"

#include "app/Commands.h"
#include "compare/ComparisonView.h"
#include "documents/DocumentArea.h"
#include "documents/LogDocument.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "models/Cp1252Text.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QStatusBar>

#include <algorithm>

namespace sondar::gui {

namespace {

using Table = CCompareListModel::Table;

QString FileName(const CLogDocument& document) {
    return QFileInfo(QString::fromStdString(document.Doc().m_logPath)).fileName();
}

// A whole log adds nothing, so comparing one node of a.log with all of b.log names the node after
// a.log only.
QString NodeSuffix(const ComparedNode& node) {
    if (node.m_kind == ComparedNode::Kind::Log) return {};
    return QStringLiteral(" (%1)").arg(FromCp1252(NodeText(node)));
}

// The heading gives the full path and the node's text even for a whole log, where the tab title
// has just file names.
QString Side(const char* name, const CLogDocument& document, const ComparedNode& node) {
    return QStringLiteral("%1: %2 (%3)")
        .arg(QLatin1String(name), QString::fromStdString(document.Doc().m_logPath),
             FromCp1252(NodeText(node)));
}

}  // namespace

CComparisons::CComparisons(CMainFrame& frame)
    : QObject(&frame), m_frame(frame), m_notifier(&frame.OwnNotifier()) {
    connect(m_frame.Action(ID_COMPARE_WITH), &QAction::triggered, this,
            [this] { CompareWith(m_frame.Router().Active()); });
    connect(m_frame.Action(ID_FILE_CLOSE), &QAction::triggered, this, [this] {
        Document* document = Active();
        // If another handler of the same command has already closed a tab and this comparison came
        // to the front, it must not be closed as well. m_settled is updated through a queued call,
        // so it still names the tab that was current when the command began, and the two differ.
        if (document && document->view.data() == m_settled.data()) Close(document->view);
    });
    connect(m_frame.Action(ID_CLOSE_ALL), &QAction::triggered, this, [this] {
        while (!m_documents.empty())
            Close(m_documents.back()->view);
    });
    CDocumentArea& area = m_frame.Documents();
    connect(&area, &CDocumentArea::CurrentChanged, this, &CComparisons::ActiveChanged);
    // Once the command that changed the current tab has ended.
    connect(
        &area, &CDocumentArea::CurrentChanged, this,
        [this] { m_settled = m_frame.Documents().CurrentDocument(); }, Qt::QueuedConnection);
    connect(&area, &CDocumentArea::LayoutChanged, this, &CComparisons::ConnectTrees);
    connect(&area, &CDocumentArea::CloseRequested, this,
            [this](QWidget* window) { Close(window); });
    // The queued update runs only on a later change, so the tab current now is taken here.
    m_settled = area.CurrentDocument();
}

CComparisons::~CComparisons() = default;

// The view goes with its document, so Close takes it out of the document area before the document
// is destroyed.
CComparisons::Document::~Document() {
    delete view;
}

// Runs again at each layout change to reach the trees of newly opened logs. The unique connection
// keeps a tree from being connected twice, which Qt can only check for a member function, not for
// a lambda.
void CComparisons::ConnectTrees() {
    for (const auto& document : m_frame.Router().Documents())
        connect(document->Frame()->ThreadView(), &CThreadView::CompareRequested, this,
                &CComparisons::TreeCompareRequested, Qt::UniqueConnection);
}

CLogDocument* CComparisons::LogOf(const QWidget* tree) const {
    for (const auto& document : m_frame.Router().Documents())
        if (document->Frame()->ThreadView() == tree) return document.get();
    return nullptr;
}

// The signal carries the node but not its log, so the log is found from the sending tree. A tree
// that belongs to no log in the router's list is ignored.
void CComparisons::TreeCompareRequested(const ComparedNode& node) {
    if (CLogDocument* document = LogOf(qobject_cast<const QWidget*>(sender())))
        CompareWith(document, node);
}

void CComparisons::CompareWith(CLogDocument* document, const ComparedNode& nodeA) {
    // A log being read again has no model to compare until the read ends.
    if (!document || document->Loading()) return;
    CompareRequest request;
    // The document asked about is entry 0 and the other logs follow. Titles, models and the
    // watched pointers below share this order, because the choice names log B by its index.
    std::vector<CLogDocument*> logs{document};
    for (const auto& other : m_frame.Router().Documents())
        if (other.get() != document && !other->Loading()) logs.push_back(other.get());
    for (CLogDocument* log : logs) {
        request.titles.append(QString::fromStdString(log->Doc().m_logPath));
        request.models.push_back(log->Model());
    }
    request.nodeA = nodeA;
    // The dialog runs the event loop: any of the logs may close meanwhile.
    std::vector<QPointer<CLogDocument>> watched(logs.begin(), logs.end());
    std::optional<CompareChoice> choice;
    if (m_prompt) {
        choice = m_prompt(request);
    } else {
        CCompareDialog dialog(request, &m_frame);
        if (dialog.exec() == QDialog::Accepted) choice = dialog.Choice();
    }
    // Entry 0 of the watched list; null if that log closed while the dialog was up.
    QPointer<CLogDocument> a = watched.front();
    if (!choice || !a) return;
    // A negative index asks for a log from a file. With three logs listed, 0 is log A itself, 1
    // and 2 are the others, and 3 is refused; a log closed meanwhile gives null and nothing is
    // compared.
    if (choice->logB >= 0) {
        if (std::size_t(choice->logB) >= watched.size()) return;
        if (CLogDocument* b = watched[std::size_t(choice->logB)])
            Compare(a, choice->nodeA, b, choice->nodeB);
        return;
    }
    const QString path = m_filePrompt
                             ? m_filePrompt()
                             : QFileDialog::getOpenFileName(
                                   &m_frame, QStringLiteral("Open the log to compare with"));
    if (path.isEmpty()) return;
    const ComparedNode chosenA = choice->nodeA;
    // The outcome arrives through a callback, when this function may have returned, so A is
    // watched and its node copied. The log just opened is taken from the end of the router's list,
    // which relies on new logs being appended there.
    m_frame.Router().Open(path, [this, a, chosenA](OpenOutcome outcome) {
        const auto& shown = m_frame.Router().Documents();
        if (outcome != OpenOutcome::Shown || !a || shown.empty()) return;
        Compare(a, chosenA, shown.back().get(), ComparedNode{});
    });
}

// Gives null, after telling the user why, when the models cannot be compared or a node yields no
// scope; no tab is added then.
CComparisonView* CComparisons::Compare(CLogDocument* a, const ComparedNode& nodeA, CLogDocument* b,
                                       const ComparedNode& nodeB) {
    const CLogModel& modelA = a->Doc().Model();
    const CLogModel& modelB = b->Doc().Model();
    if (const std::string refusal = ComparisonRefusal(modelA, modelB); !refusal.empty()) {
        m_notifier->Notify(refusal + ".", "");
        return nullptr;
    }
    ComparisonScope scopeA;
    ComparisonScope scopeB;
    std::string error;
    // Side A is tried first and a failure skips side B, so the message is about the first side
    // that fails.
    if (!ScopeOf(modelA, nodeA, scopeA, error) || !ScopeOf(modelB, nodeB, scopeB, error)) {
        m_notifier->Notify(error + ".", "");
        return nullptr;
    }
    auto comparison = std::make_shared<const CLogComparison>(scopeA, scopeB);

    auto document = std::make_unique<Document>();
    document->a = a;
    document->b = b;
    // Kept so that ShowRow can search the same part of each log later.
    document->nodeA = nodeA;
    document->nodeB = nodeB;
    document->title = FileName(*a) + NodeSuffix(nodeA) + QStringLiteral(" \u2194 ") + FileName(*b) +
                      NodeSuffix(nodeB);
    document->view =
        new CComparisonView(std::move(comparison),
                            Side("A", *a, nodeA) + QStringLiteral("      ") + Side("B", *b, nodeB));
    Document* shown = document.get();
    // The raw pointer is good for as long as the signal can come: the document deletes the view
    // that sends it, and the connection ends with the view.
    connect(shown->view, &CComparisonView::RowActivated, this,
            [this, shown](Table table, std::size_t row) { ShowRow(*shown, table, row); });
    m_documents.push_back(std::move(document));
    m_frame.Documents().AddDocument(shown->view, shown->title);
    // Set at once instead of waiting for the queued update, so that a File Close coming right
    // after applies to this tab.
    m_settled = shown->view.data();
    ActiveChanged();
    return shown->view;
}

// Accepts the window of whatever tab asks to close; null or a window that is no comparison matches
// nothing.
void CComparisons::Close(const QWidget* window) {
    auto it = std::find_if(m_documents.begin(), m_documents.end(),
                           [window](const auto& d) { return window && d->view == window; });
    if (it == m_documents.end()) return;
    // Off the list before the area removes the tab, so ActiveChanged cannot find it again; the
    // view is deleted when this goes out of scope.
    std::unique_ptr<Document> closing = std::move(*it);
    m_documents.erase(it);
    m_frame.Documents().RemoveDocument(closing->view);
}

CComparisons::Document* CComparisons::DocumentOf(const QWidget* window) const {
    for (const auto& document : m_documents)
        if (window && document->view == window) return document.get();
    return nullptr;
}

CComparisons::Document* CComparisons::Active() const {
    return DocumentOf(m_frame.Documents().CurrentDocument());
}

void CComparisons::ActiveChanged() {
    Document* document = Active();
    // Another kind of tab is left alone, with its title and panes untouched.
    if (!document) return;
    m_frame.SetDocumentKind(DocumentKind::Comparison);
    m_frame.SetDocumentTitle(document->title);
    // The panes show the front document's results, and a comparison has none of its own.
    m_frame.ClearAnalysisPanes();
}

void CComparisons::ShowRow(const Document& document, Table table, std::size_t row) {
    if (!document.view) return;
    const CLogComparison& c = document.view->Comparison();
    QString name;
    // Looks the row up by its name or error type in the log's present model. An entry remembered
    // from the time of the comparison could belong to a model that has since been replaced.
    auto entryOf = [&](const CLogModel& model, const ComparedNode& node) -> const CLogDetail* {
        switch (table) {
            case Table::Functions:
                return CallOf(model, node, c.m_functions[row].m_name);
            case Table::Tables:
                return StatementOf(model, node, c.m_tables[row].m_name);
            case Table::Errors:
                break;
        }
        return ErrorOf(model, node, c.m_errors[row].m_type);
    };
    switch (table) {
        case Table::Functions:
            name = FromCp1252(c.m_functions[row].m_name);
            break;
        case Table::Tables:
            name = FromCp1252(c.m_tables[row].m_name);
            break;
        case Table::Errors:
            name = QString::fromLatin1(ErrorTypeName(c.m_errors[row].m_type));
            break;
    }
    QStringList shownIn;
    QStringList missing;
    CLogDocument* last = nullptr;
    // A comes before B, so when both logs show the row, `last` ends as B and B's tab comes to the
    // front.
    const std::pair<CLogDocument*, const ComparedNode*> sides[] = {
        {document.a.data(), &document.nodeA}, {document.b.data(), &document.nodeB}};
    for (const auto& [log, node] : sides) {
        const auto& open = m_frame.Router().Documents();
        // A log that is gone is left out of both lists, so the message does not name it. Pointers
        // are compared with the router's list because a log may have left that list before it is
        // destroyed.
        if (!log || std::none_of(open.begin(), open.end(),
                                 [log = log](const auto& d) { return d.get() == log; }))
            continue;
        // A log being read again counts as not having the row.
        const CLogDetail* entry = log->Loading() ? nullptr : entryOf(log->Doc().Model(), *node);
        if (entry && ShowOnSide(log, *node, entry)) {
            shownIn.append(FileName(*log));
            last = log;
        } else {
            missing.append(FileName(*log));
        }
    }
    if (last) m_frame.Documents().Activate(last->Frame());
    // A row found only in a.log reads "NAME: shown in a.log; not in b.log". The message stays for
    // ten seconds.
    QString message = shownIn.isEmpty()
                          ? QStringLiteral("%1: in no open log").arg(name)
                          : QStringLiteral("%1: shown in %2").arg(name, shownIn.join(" and "));
    if (!missing.isEmpty()) message += QStringLiteral("; not in %1").arg(missing.join(" and "));
    m_frame.statusBar()->showMessage(message, 10000);
}

// Selects the owner's node in the log's tree and then the entry in its detail view. False means
// the owner has no node in the tree; the selection is then unchanged and ShowRow lists the log as
// missing the row.
bool CComparisons::ShowOnSide(CLogDocument* document, const ComparedNode& node,
                              const CLogDetail* entry) {
    const CLogModel& model = document->Doc().Model();
    CThreadView& tree = *document->Frame()->ThreadView();
    // The side's process node when a process is compared, else the entry's own thread or user.
    TreeItem owner;
    if (node.m_kind == ComparedNode::Kind::Process) {
        owner = model.ProcessOf(node.m_pid);
    } else if (const EntryOwner of = model.OwnerOf(*entry); of.thread) {
        owner = of.thread;
    } else {
        owner = of.user;
    }
    const QModelIndex index = tree.Tree().IndexOf(owner);
    if (!index.isValid()) return false;
    // Has to come before SelectEntry, which keeps a selected process but would otherwise move to
    // the entry's own thread, and the detail view would then show that thread instead of the whole
    // process compared.
    if (tree.Tree().NodeAt(index) != tree.Selected())
        tree.selectionModel()->select(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    document->SelectEntry(*entry);
    return true;
}

}  // namespace sondar::gui
