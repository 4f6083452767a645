#pragma once
// The application object: starts the program in its fixed order, holds the
// settings and the outside libraries, and handles the application commands.

#include "app/Libraries.h"
#include "app/ProgramSettings.h"
#include "config/JdeConfig.h"
#include "shell/SondarSettings.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace sondar {
class INotifier;
}

namespace sondar::gui {

class CCacheBrowsers;
class CMainFrame;
class CSettingsStore;

class CSondarApp {
public:
    CSondarApp(INotifier& notifier, ILibraryLoader& loader, CSettingsStore& store);
    ~CSondarApp();

    // Settings, the agent library, the main frame shown, the number formatter.
    // False ends the program.
    bool InitInstance(const QStringList& arguments);
    // Unloads the libraries; writes nothing.
    void ExitInstance();

    // Opens a running process' debug file as a new log document with only
    // that process' lines, titled with the path.
    void OpenProcessLog(const QString& imageName, const QString& debugFile, std::uint32_t pid);
    // Whether the process still has the cache of that handle (hexadecimal text).
    bool IsCacheAvailable(std::uint32_t pid, const QString& handleText);
    // The Options command: the dialog, then the process timer restarted and the list refreshed.
    void OnOptions();
    // The Options dialog as the command shows it; tests stand in for it.
    using OptionsPrompt = std::function<std::optional<CSondarSettings>(const CSondarSettings&)>;
    void SetOptionsPrompt(OptionsPrompt prompt) { m_optionsPrompt = std::move(prompt); }

    CMainFrame* MainFrame() const { return m_frame.get(); }
    // The cache browsers, once start-up loaded the number formatter.
    CCacheBrowsers* CacheBrowsers() const { return m_cacheBrowsers; }
    const CSondarSettings& Settings() const { return m_settings.Settings(); }
    const config::JdeConfig& JdeConfiguration() const { return m_jdeConfig; }
    bool HasProcessInfo() const { return m_processInfo != nullptr; }
    bool HasNumberFormatter() const { return m_formatMathNumeric != nullptr; }
    // The log named on the command line could not be shown.
    bool StartFailed() const { return m_startFailed; }

    static constexpr const char* kAgentLibrary = kAgentLibraryFile;
    static constexpr const char* kKernelLibrary = "libjdekrnl.so";

private:
    void LoadAgentLibrary();
    void LoadKernelLibrary();
    void ConnectCommands();
    void ConnectProcesses();
    std::optional<CSondarSettings> AskOptions();
    void CreateCacheBrowsers();
    void OnAbout();
    void OnGlobalTables();
    void OnConvertDates();
    void OnJdeSettings();
    // The logging sections (when there is a web-application directory), then jde.ini.
    void ReloadJdeConfig();

    INotifier& m_notifier;
    ILibraryLoader& m_loader;
    CSettingsStore& m_store;
    CProgramSettings m_settings;  // the one owner of the program's settings
    config::JdeConfig m_jdeConfig;
    std::unique_ptr<ILibrary> m_agent;
    void* m_processInfo = nullptr;
    std::unique_ptr<ILibrary> m_kernel;
    void* m_formatMathNumeric = nullptr;
    std::unique_ptr<CMainFrame> m_frame;
    CCacheBrowsers* m_cacheBrowsers = nullptr;  // owned by the frame
    bool m_startFailed = false;
    OptionsPrompt m_optionsPrompt;
};

}  // namespace sondar::gui
