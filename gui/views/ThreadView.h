#pragma once
// The thread tree of a log document: processes and their threads for a
// kernel log, JAS users for a JAS log. Selecting a node is the main step of
// navigation. The tree follows its document's model: each new one is built
// afresh, without a selection.

#include "model/CompareScope.h"
#include "models/ThreadTreeModel.h"

#include <QTreeView>

#include <memory>

namespace sondar::gui {

class CThreadView final : public QTreeView {
    Q_OBJECT
public:
    explicit CThreadView(QWidget* parent);

    CThreadTreeModel& Tree() const { return *m_tree; }
    // Drops the selection (the selection change is told), then shows the
    // model's processes and threads, all open, or its JAS users.
    void ShowModel(std::shared_ptr<const CLogModel> model);
    // Adds what the shown model gained, keeping the selection; new processes open.
    void Grow(const FollowGrowth& growth);

    // The selected node, or null.
    const CThreadTreeModel::Node* Selected() const;
    // True while a process node of a kernel log is selected.
    bool ProcessSelected() const {
        const CThreadTreeModel::Node* node = Selected();
        return node && node->As<CProcess>();
    }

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
};

}  // namespace sondar::gui
