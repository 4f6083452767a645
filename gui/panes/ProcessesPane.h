#pragma once
// The JDE Processes pane: the running watched JDE programs with their tracing
// state, debug file and its size, user and environment, refreshed on demand
// and on timer 356, and the five commands on the selected rows. What a
// refresh finds goes to the row and, once per process, to the status bar;
// only a command the user gave answers with a message box.

#include "app/Commands.h"
#include "app/ProgramSettings.h"
#include "base/Notifier.h"
#include "panes/Pane.h"
#include "process/ProcessList.h"

#include <QTimer>

#include <functional>

class QTableView;
class QToolBar;

namespace sondar::gui {

class CProcessRowsModel;
class ILibraryLoader;

constexpr int kProcessTimerId = 356;
// The refresh rate in seconds is held to this range: the timer neither spins
// nor overflows.
constexpr int kLeastRefreshRate = 1;
constexpr int kMostRefreshRate = 24 * 60 * 60;
// How long a word about an unreadable process stays in the status bar: the
// row keeps saying it while the process lives.
constexpr int kReportShownMs = 8000;

class CProcessesPane final : public CPane, private INotifier {
    Q_OBJECT
public:
    using Enumerator = std::function<std::vector<ProcessImage>()>;
    using Analyzer =
        std::function<void(const QString& imageName, const QString& debugFile, std::uint32_t pid)>;

    // Reads the watched programs and the timer settings from `settings` at
    // each use, and restarts its timer when they change its refresh.
    CProcessesPane(const CProgramSettings& settings, QWidget* parent);
    ~CProcessesPane() override;

    void SetNotifier(INotifier* notifier) { m_notifier = notifier; }
    void SetAgent(AgentFunctions agent) { m_agent = agent; }
    // Clear All Caches loads the agent afresh through this loader.
    void SetLibraryLoader(ILibraryLoader* loader) { m_loader = loader; }
    void SetAnalyzer(Analyzer analyzer) { m_analyzer = std::move(analyzer); }
    // Where the processes come from (the machine's /proc unless a test says otherwise).
    void SetEnumerator(Enumerator enumerator) { m_enumerate = std::move(enumerator); }

    // Lists the watched processes again, keeping the selection by process id.
    // Does nothing while an earlier refresh or command still runs (its message box open).
    void Refresh();
    // Stops timer 356 and, with auto refresh on, starts it with the refresh
    // rate, held to one second to one day.
    void RestartTimer();
    void StopTimer() { m_timer.stop(); }

    QTableView* List() const { return m_list; }
    CProcessRowsModel& Rows() const { return *m_rows; }
    QToolBar* Toolbar() const { return m_toolbar; }
    QAction* Command(int id) const;
    const QTimer& Timer() const { return m_timer; }
    const CProcessList& Entries() const { return m_entries; }

signals:
    // A refresh met processes the agent could not read, each the first time;
    // the text is also shown in the main window's status bar.
    void Reported(const QString& text);

private:
    void Notify(std::string_view text, std::string_view detail) override;
    QAction* AddCommand(int id, const char* image, const char* tooltip, const char* prompt);
    void Report(const QString& text);
    // The selected rows in list order.
    std::vector<ProcessRow> SelectedRows() const;
    void Analyze();
    // Analyze and Clear File act on plain debug files only: off, with the
    // reason as their tip, when every selected row's file is compressed.
    void FitFileCommands();
    void ToggleTracing();
    void ClearFile();
    void ClearCaches();

    // The timer's interval in milliseconds under `settings`; 0 when it is off.
    static int RefreshInterval(const CSondarSettings& settings);

    const CProgramSettings& m_settings;
    INotifier* m_notifier = nullptr;
    AgentFunctions m_agent;
    ILibraryLoader* m_loader = nullptr;
    Analyzer m_analyzer;
    Enumerator m_enumerate;
    CProcessList m_entries;
    QToolBar* m_toolbar;
    QTableView* m_list;
    CProcessRowsModel* m_rows;
    QTimer m_timer;
    bool m_busy = false;  // a refresh or a command runs (perhaps in a message box)
};

}  // namespace sondar::gui
