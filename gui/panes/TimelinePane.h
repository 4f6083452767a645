#pragma once
// "Timeline": the selected process, thread or JAS user as a flame chart, one
// lane per thread (or the user), under a ruler of the log's clock, with a
// legend of its colours. A click goes to a span's entry in the detail view;
// the detail view's selection is highlighted here. Its context menu copies a
// span's name, finds the calls of its function, saves the picture and
// exports the node's trace (the JSON `sondar-cli trace` writes, for the node).

#include "models/ThreadTreeModel.h"
#include "panes/Pane.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    ~CTimelinePane() override;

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
    // Writes the trace of the node shown to `path`, whole or not at all. The
    // file's lines are counted again on a worker (that reads the log file
    // only); the JSON is then written on the UI thread, where alone the model
    // is read. TraceExported tells the end; a failure is also told through
    // the notifier, with the file and the reason. One export at a time.
    void ExportTrace(const QString& path);
    bool Exporting() const { return m_export != nullptr; }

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
    void TraceExported(const QString& path, bool ok);

private:
    struct TraceExport;
    QString AskTraceFile();
    void FinishExport(std::vector<std::uint32_t> lines);

    CTimelineView* m_view;
    CTimelineLegend* m_legend;
    QLabel* m_header;
    QAction* m_focus;
    std::optional<TreeItem> m_item;
    INotifier* m_notifier = nullptr;
    std::function<QString()> m_traceChooser;
    std::unique_ptr<TraceExport> m_export;
};

}  // namespace sondar::gui
