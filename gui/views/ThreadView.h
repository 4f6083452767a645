#pragma once
// The thread tree of a log document: processes and their threads for a
// kernel log, JAS users for a JAS log. Selecting a node is the main step of
// navigation.

#include "load/DocumentViews.h"
#include "model/CompareScope.h"
#include "models/ThreadTreeModel.h"

#include <QTreeView>

namespace sondar {
class CSondarDoc;
}

namespace sondar::gui {

class CThreadView final : public QTreeView, public IThreadView {
    Q_OBJECT
public:
    explicit CThreadView(QWidget* parent);

    // The document whose current model the tree shows.
    void SetDocument(const CSondarDoc* doc) { m_doc = doc; }
    CThreadTreeModel& Tree() const { return *m_tree; }

    // The selected node, or null.
    const CThreadTreeModel::Node* Selected() const;
    // True while a process node of a kernel log is selected.
    bool ProcessSelected() const { return m_processSelected; }

    void SetRedraw(bool on) override { setUpdatesEnabled(on); }
    void RemoveSelection() override;
    void DeleteAllNodes() override;
    void BuildProcessTree() override;
    void BuildUserTree() override;

signals:
    void SelectionChanged();
    // "Write Message" was chosen on the selected thread's menu.
    void WriteMessageRequested();
    // "Compare With..." was chosen on a node's menu.
    void CompareRequested(const sondar::ComparedNode& node);

protected:
    // The right button selects a thread node and leaves every other node's
    // selection alone; every node has a menu, a thread's with "Write Message".
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CThreadTreeModel* m_tree;
    const CSondarDoc* m_doc = nullptr;
    bool m_processSelected = false;
};

}  // namespace sondar::gui
