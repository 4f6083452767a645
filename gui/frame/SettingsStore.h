#pragma once
// The one wrapper over the per-user settings file. Key paths, value names,
// types and defaults are those of the program's registry keys; the window
// layout lives apart from the settings values, with a version of its own.

#include "shell/SondarSettings.h"

#include <QByteArray>
#include <QSettings>
#include <QStringList>

#include <memory>
#include <optional>

namespace sondar::gui {

// The saved window: frame geometry, dock and toolbar state, user toolbars.
struct SavedLayout {
    int m_version = 0;
    QByteArray m_geometry;
    QByteArray m_state;
    QByteArray m_userToolbars;
};

class CSettingsStore {
public:
    // The user's own store: "Norvane Group Inc" / "Sondar", INI format.
    CSettingsStore();
    // A store in the given file (tests).
    explicit CSettingsStore(const QString& iniPath);

    // Reads every setting, writing the first-start defaults where they are missing.
    CSondarSettings LoadSettings();
    // Writes what the Options dialog confirms: the JDE applications, AutoRefresh, Rate, Threshold.
    void SaveOptions(const CSondarSettings& settings);

    int ApplicationLook();
    void SetApplicationLook(int look);

    // The jde.ini the configuration tools use when the user names one; empty otherwise.
    QString JdeIni() const;

    // The most recent first, at most four.
    QStringList RecentFiles();
    void SetRecentFiles(const QStringList& files);

    std::optional<SavedLayout> ReadLayout();
    void WriteLayout(const SavedLayout& layout);
    // The width the user last gave a document's thread tree; 0 when never.
    int ThreadTreeWidth() const;
    void SetThreadTreeWidth(int width);

    void Sync() { m_settings->sync(); }
    QString FileName() const { return m_settings->fileName(); }

private:
    std::optional<std::uint32_t> ReadDword(const QString& key) const;
    std::optional<std::int32_t> ReadInt32(const QString& key) const;
    std::int32_t ReadOrCreate(const QString& key, std::int32_t fallback);
    void ReadJdeApps(CSondarSettings& settings);

    std::unique_ptr<QSettings> m_settings;
};

// The Threshold value holds the float's four bytes in a 32-bit integer.
std::uint32_t ThresholdBits(float seconds);
float ThresholdFromBits(std::uint32_t bits);

}  // namespace sondar::gui
