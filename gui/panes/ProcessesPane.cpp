#include "panes/ProcessesPane.h"

#include "app/Libraries.h"
#include "models/ProcessRowsModel.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "resources/ImageStrips.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace sondar::gui {

namespace {

// Holds the pane busy for one refresh or command; false when it already was.
class CBusy {
public:
    // Takes the flag only if it was clear. If it was already set, m_held stays false and the
    // destructor leaves the flag to the guard that set it.
    explicit CBusy(bool& busy) : m_busy(busy), m_held(!busy) {
        if (m_held) m_busy = true;
    }
    ~CBusy() {
        if (m_held) m_busy = false;
    }
    // A copy would release the flag a second time, perhaps while another guard holds it.
    CBusy(const CBusy&) = delete;
    CBusy& operator=(const CBusy&) = delete;
    bool Held() const { return m_held; }

private:
    bool& m_busy;
    bool m_held;
};

}  // namespace

CProcessesPane::CProcessesPane(const CProgramSettings& settings, QWidget* parent)
    : CPane(kProcessesPane, QStringLiteral("JDE Processes"), QStringLiteral("ProcessesPane"),
            parent),
      m_settings(settings),
      // Only the watched programs are read further than their name.
      m_enumerate([this] {
          return ListProcesses("/proc", [this](const std::string& image) {
              return IsWatched(m_settings.Settings().m_jdeApps, image);
          });
      }) {
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The pane's own bar: locked, never in the frame's toolbar lists.
    m_toolbar = new QToolBar(body);
    m_toolbar->setObjectName(QStringLiteral("ProcessesToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->toggleViewAction()->setVisible(false);
    connect(AddCommand(ID_PROCESS_ANALYZE, "analyze", "Analyze", "Analyze selected process"),
            &QAction::triggered, this, &CProcessesPane::Analyze);
    connect(AddCommand(ID_PROCESS_REFRESH, "refresh", "Refresh", "Refresh Process List"),
            &QAction::triggered, this, &CProcessesPane::Refresh);
    connect(AddCommand(ID_PROCESS_TOGGLE_TRACING, "toggle", "Toggle Tracing",
                       "Toggle Debug Tracing On or Off"),
            &QAction::triggered, this, &CProcessesPane::ToggleTracing);
    connect(AddCommand(ID_PROCESS_CLEAR_FILE, "clear-file", "Clear File", "Clear Debug File"),
            &QAction::triggered, this, &CProcessesPane::ClearFile);
    connect(AddCommand(ID_PROCESS_CLEAR_CACHES, "clear-caches", "Clear All Caches",
                       "Clears all caches for the process"),
            &QAction::triggered, this, &CProcessesPane::ClearCaches);
    column->addWidget(m_toolbar);

    m_list = new QTableView(body);
    m_list->setObjectName(QStringLiteral("ProcessList"));
    m_list->setProperty("controlId", 310);
    m_rows = new CProcessRowsModel(this);
    m_list->setModel(m_rows);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = 0; c < CProcessRowsModel::kColumns; ++c)
        m_list->setColumnWidth(c, CProcessRowsModel::Width(c));
    column->addWidget(m_list, 1);
    setWidget(body);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CProcessesPane::FitFileCommands);
    connect(m_rows, &QAbstractItemModel::modelReset, this, &CProcessesPane::FitFileCommands);

    m_timer.setObjectName(QStringLiteral("ProcessTimer"));
    m_timer.setProperty("timerId", kProcessTimerId);
    connect(&m_timer, &QTimer::timeout, this, &CProcessesPane::Refresh);
    RestartTimer();
    // The timer keeps its pace unless the refresh it runs for changed.
    connect(&m_settings, &CProgramSettings::SettingsChanged, this,
            [this](const CSondarSettings& now) {
                if (RefreshInterval(now) != (m_timer.isActive() ? m_timer.interval() : 0))
                    RestartTimer();
            });
}

CProcessesPane::~CProcessesPane() = default;

QAction* CProcessesPane::AddCommand(int id, const char* image, const char* tooltip,
                                    const char* prompt) {
    QAction* action = m_toolbar->addAction(
        ToolbarIcon(QStringLiteral(":/processes/%1.svg").arg(QLatin1String(image))),
        QString::fromLatin1(tooltip));
    // Command finds the action again by this property.
    action->setProperty("commandId", id);
    action->setToolTip(QString::fromLatin1(tooltip));
    action->setStatusTip(QString::fromLatin1(prompt));
    return action;
}

QAction* CProcessesPane::Command(int id) const {
    for (QAction* action : m_toolbar->actions())
        if (action->property("commandId").toInt() == id) return action;
    return nullptr;
}

// The agent calls get this pane as their notifier and so end up here. Without a notifier set, the
// message is dropped.
void CProcessesPane::Notify(std::string_view text, std::string_view detail) {
    if (m_notifier) m_notifier->Notify(text, detail);
}

int CProcessesPane::RefreshInterval(const CSondarSettings& settings) {
    // A rate below one second would refresh without pause; one of more than
    // a day is taken as a day, which still fits the timer's milliseconds.
    if (!settings.m_autoRefresh) return 0;
    return std::clamp(settings.m_rate, kLeastRefreshRate, kMostRefreshRate) * 1000;
}

void CProcessesPane::RestartTimer() {
    m_timer.stop();
    if (const int interval = RefreshInterval(m_settings.Settings()); interval > 0)
        m_timer.start(interval);
}

// The status bar is the context of the delayed call, so the call is dropped if the bar is
// destroyed first. The signal goes out at once, even when the parent is no main window.
void CProcessesPane::Report(const QString& text) {
    // Docked or floating, the pane's parent is the main window. The message
    // waits for the event loop: the first refresh runs before the window is
    // shown, and a message set then would be drawn over the bar's own label.
    if (auto* frame = qobject_cast<QMainWindow*>(parentWidget()))
        QTimer::singleShot(0, frame->statusBar(), [bar = frame->statusBar(), text] {
            bar->showMessage(text, kReportShownMs);
        });
    emit Reported(text);
}

// The selection model promises no order, hence the sort. The rows are returned as copies and stay
// valid when a refresh replaces the list.
std::vector<ProcessRow> CProcessesPane::SelectedRows() const {
    QModelIndexList picked = m_list->selectionModel()->selectedRows();
    std::sort(picked.begin(), picked.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<ProcessRow> rows;
    for (const QModelIndex& index : picked)
        rows.push_back(m_rows->At(index.row()));
    return rows;
}

void CProcessesPane::Refresh() {
    const CBusy busy(m_busy);
    if (!busy.Held()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<std::uint32_t> selected;
    for (const ProcessRow& row : SelectedRows())
        selected.push_back(row.m_pid);
    m_list->setUpdatesEnabled(false);
    m_rows->SetRows(
        m_entries.Refresh(m_enumerate(), m_settings.Settings().m_jdeApps, m_agent, selected));
    QItemSelection keep;
    int focus = -1;
    for (int r = 0; r < m_rows->Count(); ++r) {
        if (!m_rows->At(r).m_selected) continue;
        keep.select(m_rows->index(r, 0), m_rows->index(r, CProcessRowsModel::kColumns - 1));
        focus = r;
    }
    m_list->selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
    if (focus >= 0)
        m_list->selectionModel()->setCurrentIndex(m_rows->index(focus, 0),
                                                  QItemSelectionModel::NoUpdate);
    m_list->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();

    QStringList failures;
    for (const ProcessFailure& failure : m_entries.NewFailures())
        failures.append(QString::fromStdString(DescribeFailure(failure)));
    if (!failures.isEmpty()) Report(failures.join(QStringLiteral("; ")));
}

namespace {

bool Packed(const ProcessRow& row) {
    return row.m_debugFile != kUndetermined && !platform::PackingOfFile(row.m_debugFile).empty();
}

}  // namespace

void CProcessesPane::FitFileCommands() {
    const std::vector<ProcessRow> rows = SelectedRows();
    const bool packed =
        !rows.empty() &&
        std::all_of(rows.begin(), rows.end(), [](const ProcessRow& row) { return Packed(row); });
    const struct {
        int id;
        const char* plain;
        const char* why;
    } commands[] = {
        {ID_PROCESS_ANALYZE, "Analyze",
         "Analyze: the debug file is compressed; a live process' log is analysed as a plain "
         "file only"},
        {ID_PROCESS_CLEAR_FILE, "Clear File",
         "Clear File: the debug file is compressed; only a plain file can be cleared"},
    };
    for (const auto& command : commands) {
        QAction* action = Command(command.id);
        action->setEnabled(!packed);
        action->setToolTip(QString::fromLatin1(packed ? command.why : command.plain));
    }
}

void CProcessesPane::Analyze() {
    if (!m_analyzer) return;
    for (const ProcessRow& row : SelectedRows())
        if (!Packed(row))
            m_analyzer(QString::fromStdString(row.m_imageName),
                       QString::fromStdString(row.m_debugFile), row.m_pid);
}

// Holds the flag for the whole loop, so a timer refresh cannot replace the rows while a message
// box is open. Rows with process id 0 are passed over.
void CProcessesPane::ToggleTracing() {
    const CBusy busy(m_busy);
    if (!busy.Held() || m_agent.m_procInfo == nullptr) return;
    for (const ProcessRow& row : SelectedRows()) {
        if (row.m_pid == 0) continue;
        // The qualified name is needed, as the plain one would find this method. An empty result
        // leaves the row's shown state as it was.
        const std::optional<bool> on = sondar::ToggleTracing(m_agent.m_procInfo, row.m_pid, *this);
        if (!on) continue;
        // Only the shown state changes; the next refresh reads it again.
        for (int r = 0; r < m_rows->Count(); ++r)
            if (m_rows->At(r).m_pid == row.m_pid) m_rows->SetTracing(r, *on);
    }
}

void CProcessesPane::ClearFile() {
    std::vector<ProcessRow> rows;
    {
        const CBusy busy(m_busy);
        if (!busy.Held()) return;
        rows = SelectedRows();
    }
    for (const ProcessRow& row : rows) {
        // "Undetermined" stands in for a path the agent never gave: nothing to truncate.
        std::string error;
        if (row.m_debugFile != kUndetermined && !Packed(row) &&
            !platform::TruncateRegularFile(row.m_debugFile, error))
            Notify("Cannot clear the debug file " + row.m_debugFile + ": " + error, {});
        Refresh();
    }
}

void CProcessesPane::ClearCaches() {
    const CBusy busy(m_busy);
    if (!busy.Held() || m_loader == nullptr) return;
    for (const ProcessRow& row : SelectedRows()) {
        if (row.m_pid == 0) continue;
        int error = 0;
        QString reason;
        // The library is loaded anew for each row and must stay loaded until the call below
        // returns, because the resolved function lives in it.
        const std::unique_ptr<ILibrary> agent =
            m_loader->Load(QString::fromLatin1(kAgentLibraryFile), error, reason);
        if (!agent) {
            Notify("Cannot Load E1Agent.DLL", reason.toStdString());
            return;
        }
        auto clear = reinterpret_cast<JDEClearCacheProcessorFn>(
            agent->Resolve("JDEClearCacheProcessor", error));
        // A missing library or function ends the whole command instead of raising the same message
        // for each remaining row.
        if (clear == nullptr) {
            Notify("Get Proc address failed", "JDEClearCacheProcessor");
            return;
        }
        sondar::ClearCaches(clear, row.m_pid, *this);
    }
}

}  // namespace sondar::gui
