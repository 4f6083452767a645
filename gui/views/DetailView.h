#pragma once
// The entry detail view of a log document: the selected node's entries as
// nested calls.

#include "models/DetailModel.h"
#include "models/ThreadTreeModel.h"

#include <QTreeView>

#include <memory>

namespace sondar::gui {

// The entry detail view: the selected node's entries as nested calls.
class CDetailView final : public QTreeView {
    Q_OBJECT
public:
    CDetailView(const QFont& font, QWidget* parent);

    // Shows a thread's or a JAS user's entries (replace), or a process' threads one
    // after another, each label prefixed with its thread id (append); `item`
    // is a node of `model`, which the view holds while it shows its entries.
    void FillDetail(std::shared_ptr<const CLogModel> model, const TreeItem& item);
    CDetailModel& Detail() const { return *m_detail; }
    // The selected node's text for the Raw Data pane: its entry's message, or its own label.
    QString RawText() const;
    // Puts the parameters of the selected node's group on the clipboard.
    void CopyParms();

    // Shows nothing, as for a new model before a node is chosen.
    void ClearDetail();

signals:
    void RawTextChanged(const QString& text);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::uint32_t SelectedNode() const;
    // The one column is as wide as its longest label in view, so a long
    // statement scrolls sideways instead of being cut.
    void FitColumn(bool growOnly);

    CDetailModel* m_detail;
};

}  // namespace sondar::gui
