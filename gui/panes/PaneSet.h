#pragma once
// The ten panes of the main frame, created in their fixed order, and the
// default layout: one tabbed group at the bottom with "BSFN Calls" in front,
// and the Timeline on the right, beside the detail view.

#include "models/ThreadTreeModel.h"

#include <QList>

#include <memory>
#include <optional>

class QMainWindow;

namespace sondar {
class CLogModel;
class INotifier;
}  // namespace sondar

namespace sondar::gui {

class CProgramSettings;
class CPane;
class CResultPane;
class CRawDataPane;
class CFindPane;
class CBSFNPane;
class CSQLPane;
class CCachePane;
class CLongTasksPane;
class CErrorPane;
class CTimingGapsPane;
class CProcessesPane;
class CTimelinePane;

class CPaneSet {
public:
    // `notifier` hears what goes wrong while the panes are made. `settings`
    // must outlive the panes: the JDE Processes pane reads and follows them;
    // the other panes keep the font the settings had when they were made.
    CPaneSet(QMainWindow& frame, const CProgramSettings& settings, INotifier& notifier);

    // In creation order: JDE Processes, Raw Data, Find, SQL Table Access,
    // Cache Details, BSFN Calls, Long Tasks, Errors/Warnings, Timing Gaps, Timeline.
    const QList<CPane*>& All() const { return m_all; }
    CPane* ById(int paneId) const;
    CResultPane* Result(int paneId) const;
    CRawDataPane* RawData() const { return m_rawData; }
    CFindPane* Find() const { return m_find; }
    CBSFNPane* Bsfn() const { return m_bsfn; }
    CSQLPane* Sql() const { return m_sql; }
    CCachePane* Cache() const { return m_cache; }
    CLongTasksPane* LongTasks() const { return m_longTasks; }
    CErrorPane* Errors() const { return m_errors; }
    CTimingGapsPane* TimingGaps() const { return m_timingGaps; }
    CProcessesPane* Processes() const { return m_processes; }
    CTimelinePane* Timeline() const { return m_timeline; }
    // Who hears of what the panes' own commands could not do (the gap export,
    // the JDE Processes pane's agent calls).
    void SetNotifier(INotifier* notifier);

    void ApplyDefaultLayout();
    // Empties the six analysis panes, the headers of the five that have one,
    // and the Timeline.
    void ClearAnalysisPanes();
    // Points the panes at a node of `model`, the one selected in a document's
    // thread tree (none: they are emptied). The node the panes show already
    // changes nothing, so their sorts, selections and expansions stay.
    void UpdatePanes(const std::shared_ptr<const CLogModel>& model, const TreeItem* item);
    // The next UpdatePanes fills every pane again, even for the node shown:
    // its model has grown.
    void ForgetShown();
    // The node shown, its model grown: every pane is filled again and keeps
    // the user's place (the current row, open rows and scroll of the lists,
    // the Timeline's zoom and scroll); their sorts hold as after any fill.
    void RefreshShown(const std::shared_ptr<const CLogModel>& model, const TreeItem* item);
    // The log model whose rows the analysis panes show; null while they show none.
    const CLogModel* ShownModel() const { return m_shownModel.get(); }

private:
    QMainWindow& m_frame;
    QList<CPane*> m_all;
    CRawDataPane* m_rawData = nullptr;
    CFindPane* m_find = nullptr;
    CBSFNPane* m_bsfn = nullptr;
    CSQLPane* m_sql = nullptr;
    CCachePane* m_cache = nullptr;
    CLongTasksPane* m_longTasks = nullptr;
    CErrorPane* m_errors = nullptr;
    CTimingGapsPane* m_timingGaps = nullptr;
    CProcessesPane* m_processes = nullptr;
    CTimelinePane* m_timeline = nullptr;
    // Whose rows the analysis panes show: a log's model and a node of it, or none.
    std::shared_ptr<const CLogModel> m_shownModel;
    std::optional<TreeItem> m_shownItem;
};

}  // namespace sondar::gui
