#pragma once
// The program's settings while it runs, in one place: the frame, the log
// documents and the panes read them here and follow SettingsChanged. Storing
// them is the settings store's work; this object only holds and announces.

#include "shell/SondarSettings.h"

#include <QObject>

namespace sondar::gui {

class CProgramSettings final : public QObject {
    Q_OBJECT
public:
    explicit CProgramSettings(CSondarSettings settings = {}, QObject* parent = nullptr);

    const CSondarSettings& Settings() const { return m_settings; }
    // Replaces the settings and announces them once. A load that runs keeps
    // the analysis settings it started with.
    void SetSettings(CSondarSettings settings);

signals:
    void SettingsChanged(const CSondarSettings& settings);

private:
    CSondarSettings m_settings;
};

}  // namespace sondar::gui
