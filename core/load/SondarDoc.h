#pragma once
// The log document: the model of its log as last loaded and the notifier
// that tells the user. A load builds a fresh model; the document swaps it in
// whole. The model is shared and never changes once published: whoever shows
// it holds it, so a later load cannot take it from under them.

#include <functional>
#include <memory>
#include <string>

#include "base/LoadProgress.h"
#include "base/Notifier.h"
#include "load/FollowLog.h"
#include "load/LoadLog.h"
#include "model/LogModel.h"

namespace sondar {

class CSondarDoc {
public:
    CSondarDoc();
    ~CSondarDoc();
    CSondarDoc(const CSondarDoc&) = delete;
    CSondarDoc& operator=(const CSondarDoc&) = delete;

    // The whole load of m_logPath on the calling thread, then TakeLoad.
    bool LoadLog();
    // The options of the next load, with what the current model's detection
    // found for it to keep.
    LoadOptions NextLoadOptions() const;
    // Takes a finished load: a failed open or load leaves the model as it was;
    // otherwise the new model replaces it (an empty one for an unknown format).
    // True when a model read from the file is shown. `swapped` runs once a new
    // model is in, before anything is said about the load, so that whoever shows
    // the log has followed it when a message comes up.
    bool TakeLoad(LoadOutcome outcome, const std::function<void()>& swapped = {});
    // Truncates the log file to length 0; silently does nothing when it cannot,
    // and for a compressed log or an archive.
    void OnClearDebugFile();

    const CLogModel& Model() const { return *m_model; }
    // The model shown, never null: an empty one until a load is taken.
    const std::shared_ptr<const CLogModel>& SharedModel() const { return m_model; }
    // The shown model's load warning ("PATH: changed while reading"); empty
    // when the whole file as it was at the start was read.
    const std::string& LoadWarning() const { return m_loadWarning; }
    // The follow of the shown model, made on first use: it files what is
    // appended to the log into that model, on the thread the model is read
    // on. It goes when another model is taken.
    CFollowLog& Follow();
    // Whether the shown model was read straight from a regular file, which
    // alone can be followed (not a pipe, not a compressed log or an archive).
    bool Followable() const { return m_resume.plainFile; }

    std::string m_logPath;
    // Analysis settings, process filter, process name, threads and the test
    // knobs of every load.
    LoadOptions m_options;

    // Who is told what.
    INotifier* m_notifier = nullptr;
    ILoadProgress* m_progress = nullptr;

private:
    void Notify(std::string_view text, std::string_view detail);

    std::shared_ptr<const CLogModel> m_model;
    std::shared_ptr<CLogModel> m_growable;  // the shown model, as its load made it
    LoadOutcome::Resume m_resume;
    bool m_formatKnown = false;
    std::unique_ptr<CFollowLog> m_follow;
    std::string m_loadWarning;
};

}  // namespace sondar
