#pragma once
// The log document: the model of its log as last loaded, the views that show
// it and the notifier that tells the user. A load builds a fresh model; the
// document swaps it in and only then calls its views.

#include <memory>
#include <string>

#include "load/DocumentViews.h"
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
    // Shows a finished load: a failed open or load leaves the model as it was;
    // otherwise the new model is swapped in (empty for an unknown format), the
    // views are emptied and, for a model read, its tree is built. True when a
    // model read from the file is shown.
    bool TakeLoad(LoadOutcome outcome);
    // Truncates the log file to length 0; silently does nothing when it cannot.
    void OnClearDebugFile();

    const CLogModel& Model() const { return *m_model; }
    // The shown model's load warning ("PATH: changed while reading"); empty
    // when the whole file as it was at the start was read.
    const std::string& LoadWarning() const { return m_loadWarning; }

    std::string m_logPath;
    // Analysis settings, process filter, process name, threads and the test
    // knobs of every load.
    LoadOptions m_options;

    // Who is told what.
    IThreadView* m_threadView = nullptr;
    IDetailView* m_detailView = nullptr;
    INotifier* m_notifier = nullptr;
    ILoadProgress* m_progress = nullptr;

private:
    void Notify(std::string_view text, std::string_view detail);

    std::unique_ptr<CLogModel> m_model;
    std::string m_loadWarning;
};

}  // namespace sondar
