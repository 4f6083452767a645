#pragma once
// A log document's window: the thread tree on the left (200 pixels at first)
// and the entry detail view on the right, in one splitter.

#include "model/DocumentViews.h"
#include "models/ThreadTreeModel.h"

#include <QSplitter>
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

private:
    CThreadTreeModel* m_tree;
    const CSondarDoc* m_doc = nullptr;
    bool m_processSelected = false;
};

// The entry detail view; its call tree arrives with the engine's nesting rule.
class CDetailView final : public QTreeView, public IDetailView {
    Q_OBJECT
public:
    explicit CDetailView(QWidget* parent);

    void SetRedraw(bool on) override { setUpdatesEnabled(on); }
    void ClearDetail() override {}
};

class CChildFrame final : public QSplitter {
    Q_OBJECT
public:
    explicit CChildFrame(QWidget* parent = nullptr);

    CThreadView* ThreadView() const { return m_threads; }
    CDetailView* DetailView() const { return m_detail; }

private:
    CThreadView* m_threads;
    CDetailView* m_detail;
};

}  // namespace sondar::gui
