#include "load/SondarDoc.h"

#include <utility>

#include "platform/File.h"

namespace sondar {

CSondarDoc::CSondarDoc() : m_model(std::make_unique<CLogModel>()) {
    m_model->SetDocument(this);
}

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

bool CSondarDoc::TakeLoad(LoadOutcome outcome) {
    if (!outcome.model) {
        Notify(OutcomeMessage(outcome.result), outcome.error);
        return false;
    }
    // The views still point into the old model until they are emptied.
    std::unique_ptr<CLogModel> old = std::exchange(m_model, std::move(outcome.model));
    m_loadWarning = std::move(outcome.warning);
    m_model->SetDocument(this);
    if (m_threadView != nullptr) {
        m_threadView->SetRedraw(false);
        m_threadView->RemoveSelection();
        m_threadView->DeleteAllNodes();
        m_threadView->SetRedraw(true);
    }
    if (m_detailView != nullptr) {
        m_detailView->SetRedraw(false);
        m_detailView->ClearDetail();
    }
    old.reset();
    if (outcome.result == LoadResult::UnknownFormat) {
        Notify(OutcomeMessage(outcome.result), outcome.error);
        return false;
    }
    if (m_threadView != nullptr) {
        if (m_model->m_format == 0) {
            m_threadView->BuildProcessTree();
        } else {
            m_threadView->BuildUserTree();
        }
    }
    return true;
}

void CSondarDoc::OnClearDebugFile() {
    platform::TruncateFile(m_logPath);
}

}  // namespace sondar
