#include "frame/SettingsStore.h"

#include <algorithm>

#include "app/Commands.h"

#include <bit>
#include <limits>

namespace sondar::gui {

namespace {

constexpr int kMaxAppNameLength = 259;

namespace Key {
const QString jdeApps = QStringLiteral("JDEApps");
const QString settings = QStringLiteral("Settings");
const QString autoRefresh = QStringLiteral("Settings/AutoRefresh");
const QString rate = QStringLiteral("Settings/Rate");
const QString threshold = QStringLiteral("Settings/Threshold");
const QString fontName = QStringLiteral("Workspace/FontName");
const QString fontHeight = QStringLiteral("Workspace/FontHeight");
const QString cacheAnalysis = QStringLiteral("Workspace/CacheAnalysis");
const QString applicationLook = QStringLiteral("Workspace/ApplicationLook");
const QString recentFiles = QStringLiteral("Recent File List");
const QString layout = QStringLiteral("Workspace/WindowLayout");
const QString jdeIni = QStringLiteral("Workspace/JdeIni");
}  // namespace Key

}  // namespace

// The bit pattern keeps the exact float without decimal rounding: 1.0f is stored as 1065353216,
// which is 0x3F800000.
std::uint32_t ThresholdBits(float seconds) {
    return std::bit_cast<std::uint32_t>(seconds);
}
float ThresholdFromBits(std::uint32_t bits) {
    return std::bit_cast<float>(bits);
}

// Organization and program are named here, so the file's place does not depend on the names set on
// QCoreApplication.
CSettingsStore::CSettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Norvane Group Inc"),
                                             QStringLiteral("Sondar"))) {}

CSettingsStore::CSettingsStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

// A 32-bit value as stored, in its signed or its unsigned spelling; none
// when it is missing, not a number or wider than 32 bits.
std::optional<std::uint32_t> CSettingsStore::ReadDword(const QString& key) const {
    // Going through text treats a number set in this session and one read from the INI file, which
    // comes back as a string, alike.
    const QVariant value = m_settings->value(key);
    if (!value.isValid()) return std::nullopt;
    bool ok = false;
    // Parsing in 64 bits leaves room to check the range: -1 and 4294967295 both pass and become
    // 0xFFFFFFFF in the cast below, while 4294967296 is refused.
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    if (!ok || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

std::optional<std::int32_t> CSettingsStore::ReadInt32(const QString& key) const {
    const auto value = ReadDword(key);
    if (!value) return std::nullopt;
    // Values above 2147483647 come out negative, so a stored 4294967295 reads as -1.
    return static_cast<std::int32_t>(*value);
}

// A 32-bit value: a missing one is written with its default; a damaged one
// reads as the default and is left for the next Options OK to mend.
std::int32_t CSettingsStore::ReadOrCreate(const QString& key, std::int32_t fallback) {
    if (!m_settings->contains(key)) {
        m_settings->setValue(key, fallback);
        return fallback;
    }
    // The key exists here, so an empty result can only mean damaged data, and the file is not
    // touched.
    return ReadInt32(key).value_or(fallback);
}

void CSettingsStore::ReadJdeApps(CSondarSettings& settings) {
    settings.m_jdeApps.clear();
    // Inside the group, childKeys returns bare names and ReadDword looks them up relative to the
    // group. The loop below leaves by break, not by return, so endGroup still runs; otherwise
    // later keys would be searched for under JDEApps.
    m_settings->beginGroup(Key::jdeApps);
    for (const QString& name : m_settings->childKeys()) {
        const auto value = ReadDword(name);
        // Like the registry walk: the list ends at the first value that does
        // not read as a short name and 32-bit data.
        if (name.size() > kMaxAppNameLength || !value) break;
        // Only the value 1 enables an application; any other 32-bit number keeps it in the list as
        // disabled.
        settings.m_jdeApps.push_back({name.toStdString(), *value == 1});
    }
    m_settings->endGroup();
}

CSondarSettings CSettingsStore::LoadSettings() {
    // A key not stored yet takes the settings record's own default.
    const CSondarSettings defaults;
    CSondarSettings settings;
    // An INI file keeps no empty section, so a JDEApps key emptied by the user
    // is known by the Settings section written beside it at the first start.
    const QStringList groups = m_settings->childGroups();
    if (!groups.contains(Key::jdeApps) && !groups.contains(Key::settings)) {
        for (const tagTraceApp& app : DefaultTraceApps())
            m_settings->setValue(Key::jdeApps + '/' + QString::fromStdString(app.m_imageName), 1);
    }

    settings.m_autoRefresh = ReadOrCreate(Key::autoRefresh, defaults.m_autoRefresh ? 1 : 0) == 1;
    settings.m_rate = ReadOrCreate(Key::rate, defaults.m_rate);
    if (!m_settings->contains(Key::threshold)) {
        m_settings->setValue(Key::threshold, ThresholdBits(defaults.m_analysis.m_threshold));
        settings.m_analysis.m_threshold = defaults.m_analysis.m_threshold;
    } else {
        settings.m_analysis.m_threshold = ThresholdFromBits(
            ReadDword(Key::threshold).value_or(ThresholdBits(defaults.m_analysis.m_threshold)));
    }

    ReadJdeApps(settings);

    const QString fontName = m_settings->value(Key::fontName).toString();
    settings.m_fontName = fontName.isEmpty() ? defaults.m_fontName : fontName.toStdString();
    settings.m_fontHeight = ReadInt32(Key::fontHeight).value_or(defaults.m_fontHeight);
    settings.m_analysis.m_cacheAnalysis =
        ReadDword(Key::cacheAnalysis).value_or(defaults.m_analysis.m_cacheAnalysis ? 1 : 0) != 0;
    settings.m_applicationLook = ApplicationLook();
    return settings;
}

void CSettingsStore::SaveOptions(const CSondarSettings& settings) {
    m_settings->remove(Key::jdeApps);
    for (const tagTraceApp& app : settings.m_jdeApps)
        m_settings->setValue(Key::jdeApps + '/' + QString::fromStdString(app.m_imageName),
                             app.m_enabled ? 1 : 0);
    m_settings->setValue(Key::autoRefresh, settings.m_autoRefresh ? 1 : 0);
    m_settings->setValue(Key::rate, settings.m_rate);
    m_settings->setValue(Key::threshold, ThresholdBits(settings.m_analysis.m_threshold));
}

int CSettingsStore::ApplicationLook() {
    return ReadInt32(Key::applicationLook).value_or(CSondarSettings().m_applicationLook);
}

void CSettingsStore::SetApplicationLook(int look) {
    m_settings->setValue(Key::applicationLook, look);
}

QString CSettingsStore::JdeIni() const {
    return m_settings->value(Key::jdeIni).toString();
}

QStringList CSettingsStore::RecentFiles() {
    QStringList files;
    m_settings->beginGroup(Key::recentFiles);
    // Slots are numbered from 1 and empty ones are skipped: with only File1 and File3 stored,
    // File3 becomes the second entry.
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString file = m_settings->value(QStringLiteral("File%1").arg(i)).toString();
        if (!file.isEmpty()) files.append(file);
    }
    m_settings->endGroup();
    return files;
}

void CSettingsStore::SetRecentFiles(const QStringList& files) {
    // Clears slots the new list does not fill. Going from three files to one must not leave File2
    // and File3 behind.
    m_settings->remove(Key::recentFiles);
    m_settings->beginGroup(Key::recentFiles);
    for (int i = 0; i < files.size() && i < kRecentFileCount; ++i)
        m_settings->setValue(QStringLiteral("File%1").arg(i + 1), files[i]);
    m_settings->endGroup();
}

std::optional<SavedLayout> CSettingsStore::ReadLayout() {
    m_settings->beginGroup(Key::layout);
    std::optional<SavedLayout> layout;
    bool ok = false;
    const int version = m_settings->value(QStringLiteral("Version")).toInt(&ok);
    // The version alone decides whether a layout exists. If it is missing or not a number the
    // result is empty, whereas a missing geometry, state or toolbar entry only gives an empty byte
    // array.
    if (ok) {
        layout = SavedLayout{version, m_settings->value(QStringLiteral("Geometry")).toByteArray(),
                             m_settings->value(QStringLiteral("State")).toByteArray(),
                             m_settings->value(QStringLiteral("UserToolbars")).toByteArray()};
    }
    m_settings->endGroup();
    return layout;
}

// ThreadTreeWidth lies in the same group but is not written here, so saving a layout keeps the
// width.
void CSettingsStore::WriteLayout(const SavedLayout& layout) {
    m_settings->beginGroup(Key::layout);
    m_settings->setValue(QStringLiteral("Version"), layout.m_version);
    m_settings->setValue(QStringLiteral("Geometry"), layout.m_geometry);
    m_settings->setValue(QStringLiteral("State"), layout.m_state);
    m_settings->setValue(QStringLiteral("UserToolbars"), layout.m_userToolbars);
    m_settings->endGroup();
}

int CSettingsStore::ThreadTreeWidth() const {
    // A missing or unreadable width converts to 0, and a negative one is raised to 0.
    return std::max(0, m_settings->value(Key::layout + QStringLiteral("/ThreadTreeWidth")).toInt());
}

void CSettingsStore::SetThreadTreeWidth(int width) {
    m_settings->setValue(Key::layout + QStringLiteral("/ThreadTreeWidth"), width);
}

}  // namespace sondar::gui
