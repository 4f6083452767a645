/*
 * Stores replacement settings before signalling, so a slot calling Settings() sees the new values;
 * equal settings are announced too.
 */
#include "app/ProgramSettings.h"

#include <utility>

namespace sondar::gui {

CProgramSettings::CProgramSettings(CSondarSettings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)) {}

void CProgramSettings::SetSettings(CSondarSettings settings) {
    m_settings = std::move(settings);
    emit SettingsChanged(m_settings);
}

}  // namespace sondar::gui
