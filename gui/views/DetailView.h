#pragma once
// The entry detail view of a log document: the selected node's entries as
// nested calls.

#include "models/DetailModel.h"
#include "models/ThreadTreeModel.h"

#include <QTreeView>

#include <memory>
#include <optional>
#include <vector>

namespace sondar {
struct FollowGrowth;
}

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

    // Before lines are added to the shown model: notes the current entry, the
    // open calls, the first row in view and whether the view is at its end,
    // while the lists the tree reads are still where they were.
    void KeepPlace();
    // After: a node shown that got entries is filled again, the place noted
    // restored, and a view that was at its end scrolls on to the new end.
    void Grow(const FollowGrowth& growth);

signals:
    void RawTextChanged(const QString& text);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::uint32_t SelectedNode() const;
    // The call tree of a node of `model`, shown.
    void SetTree(std::shared_ptr<const CLogModel> model, const TreeItem& item);
    // The grown entries of the node shown, added to its tree; false when the
    // tree must be filled again.
    bool Append(const TreeItem& item);
    // The one column is as wide as its longest label in view, so a long
    // statement scrolls sideways instead of being cut.
    void FitColumn(bool growOnly);

    CDetailModel* m_detail;
    std::optional<TreeItem> m_shown;  // the node whose entries are on show
    struct Place {
        const CLogDetail* current = nullptr;
        const CLogDetail* top = nullptr;
        std::vector<const CLogDetail*> open;
        bool atEnd = false;
        int horizontal = 0;
    };
    std::optional<Place> m_place;
};

}  // namespace sondar::gui
