// sondar [FILE]: the desktop program; with a file it opens that log.

#include "SondarVersion.h"
#include "app/Libraries.h"
#include "frame/MainFrame.h"
#include "frame/MessageNotifier.h"
#include "frame/SettingsStore.h"
#include "frame/SondarApp.h"
#include "resources/ImageStrips.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kUsage = 2;

constexpr const char* kUsageLine = "Usage: sondar [FILE]\n";

constexpr const char* kHelp =
    "Usage: sondar [FILE]\n"
    "       sondar --help | --version\n"
    "\n"
    "The Sondar desktop program: browses a JDE kernel debug log or JAS log\n"
    "(FILE, opened at start) and watches the JDE programs running on this\n"
    "machine. sondar-cli prints the same analyses as text.\n"
    "\n"
    "Options:\n"
    "  -h, --help   this text\n"
    "  --version    the program's version\n"
    "Qt's own options (-platform NAME, -style NAME and the others) are taken too.\n"
    "\n"
    "Exit status: 0 done, 1 the file could not be opened, 2 bad usage.\n";

// Help and the version are answered before Qt starts, so they need no display.
// Returns the exit status, or -1 when the program is to run.
int AnswerWithoutWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("sondar " SONDAR_VERSION_TEXT);
            return 0;
        }
    }
    return -1;
}

// The arguments Qt left (its own options are taken out by QApplication): at
// most one file, no option. Returns the program name and the file, or an
// empty list with `error` set.
QStringList CheckArguments(const QStringList& arguments, QString& error) {
    QStringList kept{arguments.value(0)};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-")) {
            error = QStringLiteral("unknown option '%1'").arg(arg);
            return {};
        }
        if (kept.size() > 1) {
            error = QStringLiteral("too many operands: '%1'").arg(arg);
            return {};
        }
        kept.append(arg);
    }
    return kept;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int answered = AnswerWithoutWindow(argc, argv); answered >= 0) return answered;

    QApplication application(argc, argv);
    QString error;
    const QStringList arguments = CheckArguments(QCoreApplication::arguments(), error);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "sondar: %s\n%sTry 'sondar --help' for more.\n",
                     error.toLocal8Bit().constData(), kUsageLine);
        return kUsage;
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Norvane Group Inc"));
    QCoreApplication::setApplicationName(QStringLiteral("Sondar"));
    // The desktop entry the window belongs to (its icon on Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("example.norvane.Sondar"));
    sondar::gui::InitResources();

    sondar::gui::CMessageNotifier notifier;
    sondar::gui::CDlopenLoader loader;
    sondar::gui::CSettingsStore store;
    sondar::gui::CSondarApp sondarApp(notifier, loader, store);
    if (!sondarApp.InitInstance(arguments)) return 1;
    notifier.SetWindow(sondarApp.MainFrame());
    // The log named on the command line may have failed before the loop runs.
    if (sondarApp.StartFailed()) return 1;
    const int status = QApplication::exec();
    sondarApp.ExitInstance();
    return status;
}
