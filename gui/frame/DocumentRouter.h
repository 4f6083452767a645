#pragma once
// Points the frame at its documents: opens and closes them, follows the
// active one with the menus and the caption, and keeps the panes and the
// Find list to rows of what an open document shows. Every row holds the
// model it comes from, so emptying them is what the user sees, not what
// keeps them valid.

#include "dialogs/EntryDialog.h"
#include "documents/OpenOutcome.h"
#include "model/LoadOptions.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace sondar {
class CLogModel;
struct FollowGrowth;
struct CLogDetail;
class INotifier;
}  // namespace sondar

namespace sondar::gui {

class CArchiveListJob;
class CLogDocument;
class CMainFrame;
class CProgramSettings;

class CDocumentRouter final : public QObject {
    Q_OBJECT
public:
    CDocumentRouter(CMainFrame& frame, const CProgramSettings& settings);
    ~CDocumentRouter() override;

    void SetNotifier(INotifier* notifier) { m_notifier = notifier; }
    void SetEntryPrompt(EntryPrompt prompt) { m_entryPrompt = std::move(prompt); }

    // Opens a log as a new document (with a process filter and name in
    // `options` for a live process' log); `then` learns how that ended. An
    // archive of several files is listed first, and the entry chosen opens
    // as "ARCHIVE::ENTRY".
    void Open(const QString& path, std::function<void(OpenOutcome)> then = {},
              LoadOptions options = {});
    void Close(CLogDocument* document);
    void CloseAll();

    CLogDocument* Active() const;
    // The document whose model the Find list shows, or null.
    CLogDocument* FindDocument() const;
    const std::vector<std::unique_ptr<CLogDocument>>& Documents() const { return m_documents; }
    // Documents still reading their file for the first time.
    int PendingCount() const { return int(m_pending.size()); }
    // Packed files being looked into before they open.
    int ListingCount() const { return int(m_listing.size()); }
    CLogDocument* Pending(int index) const { return m_pending[std::size_t(index)].get(); }

private:
    void Connect();
    void OpenDocument(const QString& path, std::function<void(OpenOutcome)> then,
                      LoadOptions options);
    // Tells on a worker whether the packed file at `path` holds entries; if so,
    // lists them there, then asks which one to open.
    void ChooseEntry(const QString& path, std::function<void(OpenOutcome)> then,
                     LoadOptions options);
    // The commands for plain files only, off on a compressed log with the reason as their tip.
    void FitCommandsToLog(const CLogDocument* document);
    void Shown(CLogDocument* document, OpenOutcome outcome,
               const std::function<void(OpenOutcome)>& then);
    void ActiveChanged();
    // `grown`: the node shown is filled again and the panes keep the user's place.
    void UpdatePanes(CLogDocument* document, bool grown = false);
    // Follow for a plain log file only: off, with the reason as its tip, on any other.
    void FitFollowToLog(const CLogDocument* document);
    // Whether what grew is on show in the panes for the document's selected node.
    static bool Touches(const CLogDocument& document, const FollowGrowth& growth);
    void Find(const QString& text);
    void ManageWindows();
    // Empties the analysis panes and the Find list when they show a model
    // that no open document shows any more: a closed log's, or the one a new
    // read of its file replaced.
    void DropRowsOfGoneModels();
    // The open document showing `model`, or null.
    CLogDocument* DocumentShowing(const CLogModel* model) const;
    void GoToHit(int row);
    void StepHit(int step);
    void GoToEntry(const CLogDetail& entry);
    CLogDocument* DocumentOf(const QWidget* window) const;

    CMainFrame& m_frame;
    const CProgramSettings& m_settings;
    INotifier* m_notifier;
    std::vector<std::unique_ptr<CLogDocument>> m_documents;  // shown, in opening order
    std::vector<std::unique_ptr<CLogDocument>> m_pending;    // opening
    std::vector<std::unique_ptr<CArchiveListJob>> m_listing;
    EntryPrompt m_entryPrompt = DialogEntryPrompt();
};

}  // namespace sondar::gui
