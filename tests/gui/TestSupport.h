#pragma once
// What the desktop program's tests share: a settings file in a temporary
// directory, a notifier that records, and libraries that can be made absent.

#include "app/Libraries.h"
#include "base/Notifier.h"
#include "frame/SettingsStore.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace sondar::gui {
class CLogDocument;
class CMainFrame;
}  // namespace sondar::gui

namespace sondar::gui::test {

// A fresh settings file per test, and the current directory moved into the
// temporary directory so nothing the program looks for there leaks in.
class CTempSettings {
public:
    CTempSettings();
    ~CTempSettings();

    QString IniPath() const { return m_dir.filePath(QStringLiteral("Sondar.ini")); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    std::unique_ptr<CSettingsStore> Store() const;

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
};

class CRecordingNotifier final : public INotifier {
public:
    void Notify(std::string_view text, std::string_view detail) override;

    QStringList m_texts;
    QStringList m_details;
};

// Libraries by name: those in `present` load and resolve the symbols in `symbols`.
class CFakeLoader final : public ILibraryLoader {
public:
    std::unique_ptr<ILibrary> Load(const QString& fileName, int& error, QString& reason) override;

    QStringList m_present;
    QStringList m_symbols;
    QHash<QString, void*> m_entryPoints;  // symbols that resolve to real functions
    QStringList m_loaded;                 // the order in which loads were asked for
};

// The bundled sample logs.
inline const QString kKernelSample = QStringLiteral(SONDAR_SAMPLES "/kernel-sample.log");
inline const QString kJasSample = QStringLiteral(SONDAR_SAMPLES "/jas-sample.log");

// A main frame on the settings of `store`, owning the settings object it
// follows; not shown yet.
std::unique_ptr<CMainFrame> MakeFrame(CSettingsStore& store);
// The same, shown.
std::unique_ptr<CMainFrame> ShownFrame(CSettingsStore& store);

// A tree model as text: two blanks per level, the icon index of the entry
// image strip in brackets, the label.
QStringList PrintedTree(const QAbstractItemModel& model, const QModelIndex& parent = {},
                        int depth = 0);

// A shown main frame on fresh settings, its messages recorded.
struct CFrameFixture {
    CFrameFixture();
    ~CFrameFixture();

    // Opens a log and waits for the outcome: the document, or null when it is not shown.
    CLogDocument* Open(const QString& path);
    // The titles of the menus the bar shows.
    QStringList Menus() const;

    CTempSettings temp;
    std::unique_ptr<CSettingsStore> store;
    CRecordingNotifier notifier;
    std::unique_ptr<CMainFrame> frame;
};

}  // namespace sondar::gui::test
