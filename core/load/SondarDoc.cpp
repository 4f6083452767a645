#include "load/SondarDoc.h"

#include "platform/File.h"

namespace sondar {

CSondarDoc::CSondarDoc() : m_model(std::make_shared<const CLogModel>()) {}

CSondarDoc::~CSondarDoc() = default;

void CSondarDoc::Notify(std::string_view text, std::string_view detail) {
    if (m_notifier != nullptr) m_notifier->Notify(text, detail);
}

LoadOptions CSondarDoc::NextLoadOptions() const {
    LoadOptions options = m_options;
    options.previous = {m_model->m_format, m_model->m_messageColumn, m_model->m_tabCount,
                        m_model->m_headerStyle, m_model->m_hasUbe};
    return options;
}

bool CSondarDoc::LoadLog() {
    return TakeLoad(sondar::LoadLog(m_logPath, NextLoadOptions(), m_progress));
}

bool CSondarDoc::TakeLoad(LoadOutcome outcome, const std::function<void()>& swapped) {
    if (!outcome.model) {
        Notify(OutcomeMessage(outcome.result), outcome.error);
        return false;
    }
    // Whoever still shows the old model keeps it until they let it go.
    m_follow.reset();
    m_growable = std::move(outcome.model);
    m_model = m_growable;
    m_resume = std::move(outcome.resume);
    m_formatKnown = outcome.result != LoadResult::UnknownFormat;
    m_loadWarning = std::move(outcome.warning);
    if (swapped) swapped();
    // A damaged packed file is news the user must hear; a file cut while it
    // was read is said where the document shows its path.
    if (!m_model->m_packing.empty() && !m_loadWarning.empty())
        Notify(kDamagedFileShown, m_loadWarning);
    if (outcome.result == LoadResult::UnknownFormat) {
        Notify(OutcomeMessage(outcome.result), outcome.error);
        return false;
    }
    return true;
}

CFollowLog& CSondarDoc::Follow() {
    if (!m_growable) {
        // Nothing loaded yet: an empty model of no known format.
        m_growable = std::make_shared<CLogModel>();
        m_growable->m_logPath = m_logPath;
        m_model = m_growable;
    }
    if (!m_follow)
        m_follow = std::make_unique<CFollowLog>(m_growable, m_options, m_resume, m_formatKnown);
    return *m_follow;
}

void CSondarDoc::OnClearDebugFile() {
    // Emptying a compressed log or an archive would destroy it, not clear a trace.
    if (!m_model->m_packing.empty()) return;
    platform::TruncateFile(m_logPath);
}

}  // namespace sondar
