#pragma once
// "Timeline": the selected process, thread or JAS user as a flame chart, one
// lane per thread (or the user), under a ruler of the log's clock, with a
// legend of its colours. A click goes to a span's entry in the detail view;
// the detail view's selection is highlighted here. Its context menu copies a
// span's name, finds the calls of its function, saves the picture and
// exports the node's trace (the JSON `sondar-cli trace` writes, for the node).

#include "models/ThreadTreeModel.h"
#include "panes/Pane.h"

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;

namespace sondar {
class CLogModel;
class INotifier;
struct CLogDetail;
}  // namespace sondar

namespace sondar::gui {

class CTimelineView;
class CTimelineLegend;

class CTimelinePane final : public CPane {
    Q_OBJECT
public:
    explicit CTimelinePane(QWidget* parent);

    // Shows a node of `model` (its lanes are laid out now); the node already
    // shown keeps its zoom, scroll and highlight.
    void Show(std::shared_ptr<const CLogModel> model, const TreeItem& item);
    void Clear();
    // The next Show lays its node out again, even the node shown: its model grew.
    void Forget() { m_item.reset(); }
    // The detail view selected an entry of `model`: its span is highlighted.
    void ShowEntry(const CLogModel& model, const CLogDetail* entry);
    const CLogModel* ShownModel() const;

    CTimelineView* View() const { return m_view; }
    QString HeaderText() const;
    // The context menu for a point of the view, as a right click there opens it.
    std::unique_ptr<QMenu> MenuAt(QPoint viewportPoint);
    // Ctrl+T anywhere in the program: the pane comes up with the chart focused.
    QAction* FocusAction() const { return m_focus; }
    // The picture in view as PNG; false when it cannot be written.
    bool SaveImage(const QString& path) const;
    // The trace of the node shown, written whole or not at all; false (and
    // the file and the reason told through the notifier) when it fails.
    bool ExportTrace(const QString& path) const;

    void SetNotifier(INotifier* notifier) { m_notifier = notifier; }
    // Asks for the file "Export Trace..." writes; empty: cancelled.
    void SetTraceFileChooser(std::function<QString()> chooser) {
        m_traceChooser = std::move(chooser);
    }

signals:
    // A span was chosen: its entry goes to the detail view.
    void GoToEntry(const sondar::CLogDetail& entry);
    // "Find calls of this function": the Find pane searches for this text.
    void FindCalls(const QString& text);

private:
    QString AskTraceFile();

    CTimelineView* m_view;
    CTimelineLegend* m_legend;
    QLabel* m_header;
    QAction* m_focus;
    std::optional<TreeItem> m_item;
    INotifier* m_notifier = nullptr;
    std::function<QString()> m_traceChooser;
};

}  // namespace sondar::gui
