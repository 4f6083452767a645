#pragma once
// Points the frame at its documents: opens and closes them, follows the
// active one with the menus and the caption, and empties the panes when a
// document goes so that no row outlives it.

#include "documents/OpenOutcome.h"
#include "model/LoadOptions.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace sondar {
struct CLogDetail;
class INotifier;
}  // namespace sondar

namespace sondar::gui {

class CLogDocument;
class CMainFrame;
class CProgramSettings;

class CDocumentRouter final : public QObject {
    Q_OBJECT
public:
    CDocumentRouter(CMainFrame& frame, const CProgramSettings& settings);
    ~CDocumentRouter() override;

    void SetNotifier(INotifier* notifier) { m_notifier = notifier; }

    // Opens a log as a new document (with a process filter and name in
    // `options` for a live process' log); `then` learns how that ended.
    void Open(const QString& path, std::function<void(OpenOutcome)> then = {},
              LoadOptions options = {});
    void Close(CLogDocument* document);
    void CloseAll();

    CLogDocument* Active() const;
    // The document whose entries the Find list shows, or null.
    CLogDocument* FindDocument() const { return m_findDocument; }
    const std::vector<std::unique_ptr<CLogDocument>>& Documents() const { return m_documents; }
    // Documents still reading their file for the first time.
    int PendingCount() const { return int(m_pending.size()); }
    CLogDocument* Pending(int index) const { return m_pending[std::size_t(index)].get(); }

private:
    void Connect();
    void Shown(CLogDocument* document, OpenOutcome outcome,
               const std::function<void(OpenOutcome)>& then);
    void ActiveChanged();
    void UpdatePanes(CLogDocument* document);
    void Find(const QString& text);
    void ManageWindows();
    void ForgetHitsOf(const CLogDocument* document);
    void GoToHit(int row);
    void StepHit(int step);
    void GoToEntry(const CLogDetail& entry);
    CLogDocument* DocumentOf(const QWidget* window) const;

    CMainFrame& m_frame;
    const CProgramSettings& m_settings;
    INotifier* m_notifier;
    std::vector<std::unique_ptr<CLogDocument>> m_documents;  // shown, in opening order
    std::vector<std::unique_ptr<CLogDocument>> m_pending;    // opening
    CLogDocument* m_findDocument = nullptr;
};

}  // namespace sondar::gui
