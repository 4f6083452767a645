#pragma once
// A log document of the program: the engine's document, its window, and its
// load running on a worker with a progress dialog. Views see a model only
// once it is complete: the engine swaps it in on the UI thread, and the
// document then announces it once (ModelChanged). Whoever shows the model
// holds it, so nothing needs telling before it goes.

#include "dialogs/WriteMessageDialog.h"
#include "documents/OpenOutcome.h"
#include "load/SondarDoc.h"
#include "process/MarkerLine.h"

#include <QFont>
#include <QObject>
#include <QPointer>

#include <memory>

class QProgressBar;
class QProgressDialog;

namespace sondar::gui {

class CChildFrame;
class CFollowJob;
class CLoadJob;
class CProgramSettings;

class CLogDocument final : public QObject {
    Q_OBJECT
public:
    static constexpr int kProgressShowsAfterMs = 300;

    // `settings` must outlive the document: each load takes its analysis
    // settings from them when it starts, and the detail view takes a new
    // font at its next fill. `window` carries the progress dialog.
    CLogDocument(const CProgramSettings& settings, INotifier& notifier, QWidget* window);
    ~CLogDocument() override;

    // Reads `path` into a new model; Opened tells how that ended.
    void Open(const QString& path, LoadOptions options = {});
    // Reads the file again; a cancel keeps what was read, as if the file ended there.
    void Analyze();
    bool Loading() const { return m_job != nullptr; }
    // Presses the progress dialog's Cancel.
    void CancelLoad();
    // How long a load runs before its progress dialog shows.
    void SetProgressDelay(int ms);

    // Selects the entry's thread (unless its own process is selected) or JAS
    // user in the tree, then the entry in the detail view, which takes the
    // focus. An entry the detail view does not show moves nothing there.
    void SelectEntry(const CLogDetail& entry);

    // Appends a marker line for the selected thread to the log file, with the
    // text the prompt asks for; nothing is written on Cancel. The log is not re-read.
    void WriteMessage();
    void SetMessagePrompt(MessagePrompt prompt) { m_prompt = std::move(prompt); }
    void SetMarkerClock(MarkerClock clock) { m_clock = std::move(clock); }

    // Follow: while on, what is appended to the log is read at most once a
    // second and added to the model shown; a cut or replaced file is read afresh.
    // Only a log read straight from a regular file can be followed.
    void SetFollow(bool on);
    bool Following() const { return m_followOn; }
    // The running follow, while on and no load runs; null otherwise.
    CFollowJob* FollowJob() const { return m_follow.get(); }

    CSondarDoc& Doc() { return m_doc; }
    const CSondarDoc& Doc() const { return m_doc; }
    // The model shown, never null.
    const std::shared_ptr<const CLogModel>& Model() const { return m_doc.SharedModel(); }
    CChildFrame* Frame() const { return m_frame; }
    QString Title() const { return m_title; }
    // The title with the file name in place of the whole path, for a tab.
    QString TabTitle() const;
    void SetTitle(const QString& title);

signals:
    void Opened(OpenOutcome outcome);
    // The thread tree's selection changed (the title is already set).
    void SelectionChanged();
    void Analyzed();
    // A load replaced the model: sent once, after the swap, with the model now
    // shown (an empty one when the file's format was unknown). The thread tree
    // and the detail view follow it; a failed load keeps the model and sends nothing.
    void ModelChanged(const std::shared_ptr<const sondar::CLogModel>& model);
    void TitleChanged(const QString& title);
    // Lines appended to the log were added to the model shown (Follow).
    void ModelGrew(const sondar::FollowGrowth& growth);
    void FollowChanged(bool on);
    // A word for the status bar about the followed file.
    void StatusNote(const QString& text);

private:
    using Done = void (CLogDocument::*)(std::shared_ptr<LoadOutcome>);
    void StartLoad(LoadOptions options, Done done);
    void ShowProgress(int permille);
    void EndLoad();
    void OpenDone(std::shared_ptr<LoadOutcome> outcome);
    void AnalyzeDone(std::shared_ptr<LoadOutcome> outcome);
    // Hands the outcome to the engine's document and announces a new model; true
    // when a model read from the file is shown.
    bool TakeLoad(LoadOutcome outcome);
    void Retitle();
    // A follow of the model now shown, when Follow is on.
    void StartFollow();
    void StopFollow();
    // The log's path, and "(changed while reading)" after it when the file
    // was cut while the shown model was read.
    QString ShownPath() const;

    const CProgramSettings& m_settings;
    QFont m_detailFont;  // for the detail view's next fill
    CSondarDoc m_doc;
    QPointer<CChildFrame> m_frame;
    QPointer<QWidget> m_window;
    std::unique_ptr<CLoadJob> m_job;
    std::unique_ptr<CFollowJob> m_follow;
    bool m_followOn = false;
    QPointer<QProgressDialog> m_progress;
    QPointer<QProgressBar> m_bar;
    int m_progressDelayMs = kProgressShowsAfterMs;
    bool m_cancelled = false;
    QString m_title;
    MessagePrompt m_prompt = DialogMessagePrompt();
    MarkerClock m_clock = SystemMarkerClock();
};

}  // namespace sondar::gui
