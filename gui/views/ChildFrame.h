#pragma once
// A log document's window: the thread tree on the left (200 pixels at first)
// and the entry detail view on the right, in one splitter.

#include "model/CompareScope.h"
#include "model/DocumentViews.h"
#include "models/DetailModel.h"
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

// The entry detail view: the selected node's entries as nested calls.
class CDetailView final : public QTreeView, public IDetailView {
    Q_OBJECT
public:
    CDetailView(const QFont& font, QWidget* parent);

    // Shows a thread's or a JAS user's entries (replace), or a process' threads one
    // after another, each label prefixed with its thread id (append).
    void FillDetail(const CSondarDoc& doc, const CThreadTreeModel::Node& node);
    CDetailModel& Detail() const { return *m_detail; }
    // The selected node's text for the Raw Data pane: its entry's message, or its own label.
    QString RawText() const;
    // Puts the parameters of the selected node's group on the clipboard.
    void CopyParms();

    void SetRedraw(bool on) override { setUpdatesEnabled(on); }
    void ClearDetail() override;

signals:
    void RawTextChanged(const QString& text);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::uint32_t SelectedNode() const;
    // The one column is as wide as its longest shown label, so a long
    // statement scrolls sideways instead of being cut.
    void FitColumn();

    CDetailModel* m_detail;
};

class CChildFrame final : public QSplitter {
    Q_OBJECT
public:
    explicit CChildFrame(const QFont& detailFont, QWidget* parent = nullptr);

    CThreadView* ThreadView() const { return m_threads; }
    CDetailView* DetailView() const { return m_detail; }

    // Gives the thread tree the width the user chose last (`chosen`, 0 for
    // none), or else the width its labels need; never more than `most`.
    void FitThreadTree(int chosen, int most);
    int ThreadTreeWidth() const;

signals:
    // The user dragged the splitter: the tree is now this wide.
    void ThreadTreeWidthChosen(int width);

private:
    CThreadView* m_threads;
    CDetailView* m_detail;
};

}  // namespace sondar::gui
