#include "frame/SondarApp.h"

#include "app/Commands.h"
#include "base/Notifier.h"
#include "cache/CacheStructureDialog.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/ConvertDates.h"
#include "dialogs/GlobalTablesDialog.h"
#include "dialogs/JdeSettingsDialog.h"
#include "dialogs/OptionsDialog.h"
#include "documents/OpenOutcome.h"
#include "frame/CacheBrowsers.h"
#include "frame/Comparisons.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "frame/SettingsStore.h"
#include "panes/CachePane.h"
#include "panes/PaneSet.h"
#include "panes/ProcessesPane.h"
#include "process/AgentFunctions.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>

#include <string>

namespace sondar::gui {

CSondarApp::CSondarApp(INotifier& notifier, ILibraryLoader& loader, CSettingsStore& store)
    : m_notifier(notifier),
      m_loader(loader),
      m_store(store),
      m_jdeConfig(config::DefaultJdeLocations(store.JdeIni().toStdString())) {}

CSondarApp::~CSondarApp() {
    // This may be the second call, after an explicit one at exit. That does no harm to the
    // libraries, since the pointers are already null and resetting an empty unique_ptr does
    // nothing.
    ExitInstance();
}

bool CSondarApp::InitInstance(const QStringList& arguments) {
    m_settings.SetSettings(m_store.LoadSettings());
    m_store.Sync();
    LoadAgentLibrary();

    m_frame = std::make_unique<CMainFrame>(m_store, m_settings);
    m_frame->SetNotifier(&m_notifier);
    ConnectCommands();
    ConnectProcesses();

    m_frame->show();
    // Only a file to open is taken from the command line; other arguments are
    // ignored. The load runs with the frame on screen, so a big log shows its
    // progress; a file that cannot be shown ends the program, its message first.
    if (arguments.size() > 1 && !arguments[1].startsWith(QLatin1Char('-'))) {
        m_frame->Router().Open(arguments[1], [this](OpenOutcome outcome) {
            // A load the user cancels leaves the empty frame; one that fails ends the program.
            if (outcome == OpenOutcome::Failed) {
                m_startFailed = true;
                QCoreApplication::exit(1);
            }
        });
    }
    LoadKernelLibrary();
    CreateCacheBrowsers();
    // After the log documents and the browsers: a comparison tab sets the menus last.
    (new CComparisons(*m_frame))->SetNotifier(&m_notifier);
    return true;
}

void CSondarApp::ExitInstance() {
    // No refresh may call into the library once it is gone.
    if (m_frame) {
        // The pane receives an empty agent first, then its timer stops, all before the library
        // behind the old function pointer is released below.
        m_frame->Panes().Processes()->SetAgent({});
        m_frame->Panes().Processes()->StopTimer();
    }
    // Each address is cleared together with its library, so HasProcessInfo and HasNumberFormatter
    // answer false afterwards.
    m_processInfo = nullptr;
    m_agent.reset();
    m_formatMathNumeric = nullptr;
    m_kernel.reset();
}

void CSondarApp::LoadAgentLibrary() {
    int error = 0;
    QString reason;
    m_agent = m_loader.Load(QString::fromLatin1(kAgentLibrary), error, reason);
    if (!m_agent) {
        m_notifier.Notify("Cannot Load E1Agent.DLL Error: " + std::to_string(error),
                          reason.toStdString());
        return;
    }
    // If only this function is missing, the library stays loaded, and IsCacheAvailable can still
    // look up its own function in it.
    m_processInfo = m_agent->Resolve("JDEGetSetProcInfo", error);
    if (m_processInfo == nullptr)
        m_notifier.Notify("Cannot address off JDEGetSetProcInfo Error: " + std::to_string(error),
                          kAgentLibrary);
}

void CSondarApp::LoadKernelLibrary() {
    int error = 0;
    QString reason;
    m_kernel = m_loader.Load(QString::fromLatin1(kKernelLibrary), error, reason);
    if (!m_kernel) {
        m_notifier.Notify("Cannot Load jdekrnl.DLL", reason.toStdString());
        return;
    }
    m_formatMathNumeric = m_kernel->Resolve("FormatMathNumeric", error);
    if (m_formatMathNumeric == nullptr)
        m_notifier.Notify("GetProcAddressFailed for ormatMathNumeric", kKernelLibrary);
}

void CSondarApp::CreateCacheBrowsers() {
    CacheServices services;
    services.m_notifier = &m_notifier;
    services.m_loader = &m_loader;
    services.m_formatter = reinterpret_cast<FormatMathNumericFn>(m_formatMathNumeric);
    services.m_isCacheAvailable = [this](std::uint32_t pid, const std::string& handle) {
        return IsCacheAvailable(pid, QString::fromStdString(handle));
    };
    services.m_define = [this](QWidget* parent, const QString& cacheName,
                               const QString& instanceName, CCacheDS& structure) {
        return CCacheStructureDialog::Define(parent, m_notifier, cacheName, instanceName,
                                             structure);
    };
    m_cacheBrowsers = new CCacheBrowsers(*m_frame, services);
    CCachePane& caches = *m_frame->Panes().Cache();
    caches.SetCacheProbe(services.m_isCacheAvailable);
    QObject::connect(&caches, &CCachePane::BrowseDataRequested, m_cacheBrowsers,
                     [browsers = m_cacheBrowsers](const CCacheAnalysis::CCache& cache) {
                         browsers->BrowseData(cache.m_processId, cache.m_handle, cache.m_name,
                                              cache.m_instance);
                     });
}

void CSondarApp::ConnectCommands() {
    // The frame is the context object for all these connections, so they end with it.
    QObject::connect(m_frame->Action(ID_APP_ABOUT), &QAction::triggered, m_frame.get(),
                     [this] { OnAbout(); });
    QObject::connect(m_frame->Action(ID_GLOBAL_TABLES), &QAction::triggered, m_frame.get(),
                     [this] { OnGlobalTables(); });
    QObject::connect(m_frame->Action(ID_CONVERT_DATES), &QAction::triggered, m_frame.get(),
                     [this] { OnConvertDates(); });
    QObject::connect(m_frame->Action(ID_JDE_SETTINGS), &QAction::triggered, m_frame.get(),
                     [this] { OnJdeSettings(); });
    QObject::connect(m_frame->Action(ID_OPTIONS), &QAction::triggered, m_frame.get(),
                     [this] { OnOptions(); });
}

// The frame lists the processes once it stands, with whatever agent start-up found.
void CSondarApp::ConnectProcesses() {
    CProcessesPane& pane = *m_frame->Panes().Processes();
    pane.SetAgent({reinterpret_cast<JDEGetSetProcInfoFn>(m_processInfo)});
    pane.SetLibraryLoader(&m_loader);
    pane.SetAnalyzer([this](const QString& image, const QString& path, std::uint32_t pid) {
        OpenProcessLog(image, path, pid);
    });
    // Comes last, so the first listing already has the agent function, the loader and the analyzer
    // in place.
    pane.Refresh();
}

void CSondarApp::OpenProcessLog(const QString& imageName, const QString& debugFile,
                                std::uint32_t pid) {
    LoadOptions options;
    options.pidFilter = pid;
    options.processName = imageName.toStdString();
    // Off the UI thread like every load; the document is titled with the path
    // and, in the tabbed area, fills it as a maximised window would.
    m_frame->Router().Open(debugFile, {}, std::move(options));
}

bool CSondarApp::IsCacheAvailable(std::uint32_t pid, const QString& handleText) {
    if (!m_agent) return false;
    int error = 0;
    // The function is looked up on every call, so its absence is reported each time. A missing
    // library gives false without a message, as start-up has already reported it.
    auto fetch = reinterpret_cast<JDECacheFetchProcessorFn>(
        m_agent->Resolve("JDECacheFetchProcessor", error));
    if (fetch == nullptr) {
        m_notifier.Notify("Get Proc address failed", "JDECacheFetchProcessor");
        return false;
    }
    return CacheExists(fetch, pid, handleText.toStdString());
}

std::optional<CSondarSettings> CSondarApp::AskOptions() {
    COptionsDlg dialog(m_settings.Settings(), m_frame.get());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Result();
}

void CSondarApp::OnOptions() {
    const std::optional<CSondarSettings> chosen =
        m_optionsPrompt ? m_optionsPrompt(m_settings.Settings()) : AskOptions();
    if (chosen) {
        m_settings.SetSettings(*chosen);
        m_store.SaveOptions(m_settings.Settings());
        m_store.Sync();
    }
    // Confirmed or not: the timer starts afresh and the list is read once.
    CProcessesPane& pane = *m_frame->Panes().Processes();
    pane.RestartTimer();
    pane.Refresh();
}

void CSondarApp::OnAbout() {
    CAboutDlg about(m_frame.get());
    about.exec();
}

void CSondarApp::OnGlobalTables() {
    CGlobalTablesDialog tables(m_jdeConfig.Locations(), m_notifier, m_frame.get());
    tables.exec();
}

void CSondarApp::OnConvertDates() {
    CConvertDates dates(m_notifier, m_frame.get());
    dates.exec();
}

void CSondarApp::OnJdeSettings() {
    ReloadJdeConfig();
    {
        CJdeSettingsDialog settings(m_jdeConfig, m_notifier, m_frame.get());
        settings.exec();
    }
    ReloadJdeConfig();
}

void CSondarApp::ReloadJdeConfig() {
    if (!m_jdeConfig.m_webInfDir.empty()) m_jdeConfig.ReadJasLogProperties();
    m_jdeConfig.ReadJdeIni();
}

}  // namespace sondar::gui
