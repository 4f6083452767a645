#include "panes/PaneSet.h"

#include "app/ProgramSettings.h"
#include "panes/BSFNPane.h"
#include "panes/CachePane.h"
#include "panes/ErrorPane.h"
#include "panes/FindPane.h"
#include "panes/LongTasksPane.h"
#include "panes/ProcessesPane.h"
#include "panes/RawDataPane.h"
#include "panes/ResultPane.h"
#include "panes/SQLPane.h"
#include "panes/TimelinePane.h"
#include "panes/TimingGapsPane.h"
#include "views/ViewSetup.h"

#include "model/LogModel.h"
#include "models/FindModel.h"
#include "text/Cp1252.h"

#include <QMainWindow>
#include <QTreeView>

namespace sondar::gui {

namespace {

// The panes whose header field names the shown process, thread or user.
constexpr int kHeaderPanes[] = {kBsfnPane, kSqlPane, kCachePane, kLongTasksPane, kErrorsPane};
// These ids must belong to panes derived from CResultPane, because ClearAnalysisPanes reaches them
// through Result. Timing Gaps is emptied with the others but has no header to reset.
constexpr int kAnalysisPanes[] = {kSqlPane,       kCachePane,  kBsfnPane,
                                  kLongTasksPane, kErrorsPane, kTimingGapsPane};
// The order in which the panes join the JDE Processes pane's tab group.
constexpr int kTabOrder[] = {kSqlPane,     kTimingGapsPane, kFindPane,   kLongTasksPane,
                             kRawDataPane, kCachePane,      kErrorsPane, kBsfnPane};

}  // namespace

CPaneSet::CPaneSet(QMainWindow& frame, const CProgramSettings& settings, INotifier& notifier)
    : m_frame(frame) {
    const CSondarSettings& now = settings.Settings();
    const QFont font = SettingsFont(now.m_fontName, now.m_fontHeight);
    m_rawData = new CRawDataPane(font, &frame);
    m_find = new CFindPane(&frame);
    m_all = {m_processes = new CProcessesPane(settings, &frame),
             m_rawData,
             m_find,
             m_sql = new CSQLPane(font, &frame),
             m_cache = new CCachePane(font, notifier, &frame),
             m_bsfn = new CBSFNPane(font, &frame),
             m_longTasks = new CLongTasksPane(font, &frame),
             m_errors = new CErrorPane(font, &frame),
             m_timingGaps = new CTimingGapsPane(&frame),
             m_timeline = new CTimelinePane(&frame)};
    m_timingGaps->SetNotifier(&notifier);
    m_processes->SetNotifier(&notifier);
    frame.addAction(m_find->FocusAction());
    frame.addAction(m_timeline->FocusAction());
}

void CPaneSet::SetNotifier(INotifier* notifier) {
    m_timingGaps->SetNotifier(notifier);
    m_processes->SetNotifier(notifier);
    m_timeline->SetNotifier(notifier);
}

CPane* CPaneSet::ById(int paneId) const {
    for (CPane* pane : m_all)
        if (pane->PaneId() == paneId) return pane;
    return nullptr;
}

// Null for an unknown id and also for a pane that is not a result pane, such as Find.
CResultPane* CPaneSet::Result(int paneId) const {
    return qobject_cast<CResultPane*>(ById(paneId));
}

void CPaneSet::ApplyDefaultLayout() {
    CPane* processes = ById(kProcessesPane);
    for (CPane* pane : m_all) {
        pane->setFloating(false);
        pane->show();
    }
    m_frame.addDockWidget(Qt::BottomDockWidgetArea, processes);
    for (int id : kTabOrder) {
        CPane* pane = ById(id);
        m_frame.addDockWidget(Qt::BottomDockWidgetArea, pane);
        m_frame.tabifyDockWidget(processes, pane);
    }
    ById(kBsfnPane)->raise();
    m_frame.resizeDocks({processes}, {200}, Qt::Vertical);
    m_frame.addDockWidget(Qt::RightDockWidgetArea, m_timeline);
    m_frame.resizeDocks({m_timeline}, {m_frame.width() * 2 / 5}, Qt::Horizontal);
}

void CPaneSet::ForgetShown() {
    m_shownModel.reset();
    m_shownItem.reset();
    m_timeline->Forget();
}

void CPaneSet::UpdatePanes(const std::shared_ptr<const CLogModel>& model, const TreeItem* item) {
    m_find->AdaptColumns(model ? model->m_format : 0);

    if (!model || !item) {
        ClearAnalysisPanes();
        return;
    }
    m_timeline->Show(model, *item);
    if (model == m_shownModel && m_shownItem == *item) return;
    // What a thread node leaves unchanged must still be of this log.
    const bool otherLog = model != m_shownModel;
    m_shownModel = model;
    m_shownItem = *item;
    // A process' caches, held through the model they belong to.
    const auto caches = [&model](const CProcess& process) {
        return std::shared_ptr<const CCacheAnalysis>(model, &*process.m_cacheAnalysis);
    };
    QString header;
    QList<int> headed{kBsfnPane, kSqlPane, kCachePane, kLongTasksPane, kErrorsPane};
    if (const CJASUser* user = ItemAs<CJASUser>(*item)) {
        header = QStringLiteral(" User: %1").arg(QString::fromStdString(ToUtf8(user->m_name)));
        m_sql->Fill(user->m_sqlAnalysis);
        m_cache->Clear();
        m_bsfn->Fill(user->m_bsfnAnalysis);
        m_longTasks->Fill(model, user->m_bsfnAnalysis, user->m_sqlAnalysis);
        m_errors->Fill(model, user->m_errors);
        m_timingGaps->Fill(model);
    } else if (const CProcess* process = ItemAs<CProcess>(*item)) {
        header = QStringLiteral(" Process: %1").arg(process->m_pid);
        m_sql->Fill(process->m_sqlAnalysis);
        m_cache->Fill(caches(*process));
        m_bsfn->Fill(process->m_bsfnAnalysis);
        m_longTasks->Fill(model, process->m_bsfnAnalysis, process->m_sqlAnalysis);
        m_errors->Fill(model, process->m_errors);
        m_timingGaps->Fill(model);
    } else if (const CThread* thread = ItemAs<CThread>(*item)) {
        header = QStringLiteral(" Process: %1 Thread: %2").arg(thread->m_pid).arg(thread->m_tid);
        headed.removeAll(kCachePane);  // the process' caches stay on show
        m_sql->Fill(thread->m_sqlAnalysis);
        if (otherLog) {
            // Rows of another log (or none) were on show: this log's
            // gaps, and the caches of the thread's own process.
            const CProcess* own = model->ProcessOf(thread->m_pid);
            if (own)
                m_cache->Fill(caches(*own));
            else
                m_cache->Clear();
            m_cache->SetHeaderText(own ? QStringLiteral(" Process: %1").arg(own->m_pid)
                                       : QString());
        }
        m_bsfn->Fill(thread->m_bsfnAnalysis);
        m_longTasks->Fill(model, thread->m_bsfnAnalysis, thread->m_sqlAnalysis);
        m_errors->Fill(model, thread->m_errors);
        if (otherLog) m_timingGaps->Fill(model);
    }
    for (int id : headed)
        Result(id)->SetHeaderText(header);
}

void CPaneSet::ClearAnalysisPanes() {
    m_shownModel.reset();
    m_shownItem.reset();
    for (int id : kAnalysisPanes)
        Result(id)->Clear();
    for (int id : kHeaderPanes)
        Result(id)->SetHeaderText(QString());
    m_timeline->Clear();
}

}  // namespace sondar::gui
