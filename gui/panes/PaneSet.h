#pragma once
// The nine panes of the main frame, created in their fixed order, and the
// default layout: one tabbed group at the bottom with "BSFN Calls" in front.

#include "models/ThreadTreeModel.h"
#include "shell/Settings.h"

#include <QList>

class QMainWindow;

namespace sondar::gui {

class CPane;
class CResultPane;
class CRawDataPane;
class CFindPane;
class CBSFNPane;
class CSQLPane;
class CProcessesPane;

class CPaneSet {
public:
    // `settings` must outlive the panes: the JDE Processes pane reads them at each refresh.
    CPaneSet(QMainWindow& frame, const CSondarSettings& settings);

    // In creation order: JDE Processes, Raw Data, Find, SQL Table Access,
    // Cache Details, BSFN Calls, Long Tasks, Errors/Warnings, Timing Gaps.
    const QList<CPane*>& All() const { return m_all; }
    CPane* ById(int paneId) const;
    CResultPane* Result(int paneId) const;
    CRawDataPane* RawData() const { return m_rawData; }
    CFindPane* Find() const { return m_find; }
    CBSFNPane* Bsfn() const { return m_bsfn; }
    CSQLPane* Sql() const { return m_sql; }
    CProcessesPane* Processes() const { return m_processes; }

    void ApplyDefaultLayout();
    // Empties the six analysis panes and the headers of the five that have one.
    void ClearAnalysisPanes();
    // Points the panes at the node selected in a document's thread tree (none:
    // they are emptied); `format` is the document's log format.
    void UpdatePanes(const CThreadTreeModel::Node* node, std::uint32_t format);

private:
    QMainWindow& m_frame;
    QList<CPane*> m_all;
    CRawDataPane* m_rawData = nullptr;
    CFindPane* m_find = nullptr;
    CBSFNPane* m_bsfn = nullptr;
    CSQLPane* m_sql = nullptr;
    CProcessesPane* m_processes = nullptr;
};

}  // namespace sondar::gui
