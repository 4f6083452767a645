// sondar [FILE]: the desktop program; with a file it opens that log.

#include "frame/Libraries.h"
#include "frame/MainFrame.h"
#include "frame/MessageNotifier.h"
#include "frame/SettingsStore.h"
#include "frame/SondarApp.h"
#include "resources/ImageStrips.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Norvane Group Inc"));
    QCoreApplication::setApplicationName(QStringLiteral("Sondar"));
    sondar::gui::InitResources();

    sondar::gui::CMessageNotifier notifier;
    sondar::gui::CDlopenLoader loader;
    sondar::gui::CSettingsStore store;
    sondar::gui::CSondarApp sondarApp(notifier, loader, store);
    if (!sondarApp.InitInstance(QCoreApplication::arguments())) return 1;
    notifier.SetWindow(sondarApp.MainFrame());
    // The log named on the command line may have failed before the loop runs.
    if (sondarApp.StartFailed()) return 1;
    const int status = QApplication::exec();
    sondarApp.ExitInstance();
    return status;
}
