/*
 * Loads the settings into plain public fields. The constructor reads jde.ini, then finds the
 * web-application directory, and only then reads the logging sections, whose path is built from
 * that directory. Both read methods can be called again to refresh their fields; the directory is
 * not looked up again.
 */
#include "config/JdeConfig.h"

#include "config/ProfileFile.h"
#include "config/WineRegistry.h"

#include <algorithm>

namespace sondar::config {

namespace {

constexpr std::size_t kIniBuffer = 1024;
constexpr std::size_t kSectionNamesBuffer = 1024;
constexpr std::size_t kSectionNameChars = 255;
constexpr std::size_t kLogValueBuffer = 256;

}  // namespace

JdeConfig::JdeConfig(JdeLocations locations) : m_locations(std::move(locations)) {
    ReadJdeIni();
    m_webInfDir = ReadWebInfDir(m_locations.m_winePrefix);
    if (!m_webInfDir.empty()) ReadJasLogProperties();
}

void JdeConfig::ReadJdeIni() {
    // Sets the missing flag and the error text along with the contents; the lookups below run
    // whatever the outcome, with empty text or 0 as their defaults.
    const ProfileFile ini = ProfileFile::Read(m_locations.m_jdeIni, m_jdeIniMissing, m_jdeIniError);
    m_securityServer = ini.ReadString("SECURITY", "SecurityServer", "", kIniBuffer);
    m_connectPort = ini.ReadInt("JDENET", "serviceNameConnect", 0);
    m_listenPort = ini.ReadInt("JDENET", "serviceNameListen", 0);
    m_ubeDebugLevel = ini.ReadInt("UBE", "UBEDebugLevel", 0);
    m_ubeSaveLogFile = ini.ReadInt("UBE", "UBESaveLogFile", 0);
    m_debugOutput = ini.ReadString("DEBUG", "Output", "", kIniBuffer);
    m_debugLevel = ini.ReadString("DEBUG", "Level", "", kIniBuffer);
    m_debugFile = ini.ReadString("DEBUG", "DebugFile", "", kIniBuffer);
    m_jobFile = ini.ReadString("DEBUG", "JobFile", "", kIniBuffer);
    m_mailRule = ini.ReadString("JDEMAIL", "Rule1", "", kIniBuffer);
}

std::string JdeConfig::JasLogPropertiesPath() const {
    if (m_webInfDir.empty()) return {};
    // The path is put together in Windows form, since m_webInfDir is one, and converted to a local
    // path as a whole.
    return WindowsToLocalPath(m_webInfDir + "\\WEB-INF\\classes\\jdelog.properties",
                              m_locations.m_winePrefix);
}

void JdeConfig::ReadJasLogProperties() {
    // Cleared before the early return, so a repeated read neither doubles the sections nor keeps
    // old ones when there is no path.
    m_logProperties.clear();
    const std::string path = JasLogPropertiesPath();
    if (path.empty()) return;
    const ProfileFile file = ProfileFile::Read(path);
    for (std::string name : file.SectionNames(kSectionNamesBuffer)) {
        // Cut before the comparison, so names that agree in their first 255 characters count as
        // one section, and the lookups below use the same cut name.
        if (name.size() > kSectionNameChars) name.resize(kSectionNameChars);
        // A name given twice is one section to the client: its first.
        const bool seen = std::any_of(
            m_logProperties.begin(), m_logProperties.end(),
            [&](const CJASLogProperties& known) { return SameProfileName(known.m_section, name); });
        if (seen) continue;
        CJASLogProperties section;
        section.m_section = name;
        section.m_path = path;
        // Captures name and file by reference, so it is valid only within this pass of the loop.
        // An absent key gives empty text.
        auto read = [&](const char* key) {
            return file.ReadString(name, key, "", kLogValueBuffer);
        };
        section.m_file = read("FILE");
        section.m_level = read("LEVEL");
        section.m_format = read("FORMAT");
        section.m_maxFileSize = read("MAXFILESIZE");
        section.m_maxBackupIndex = read("MAXBACKUPINDEX");
        section.m_component = read("COMPONENT");
        section.m_append = read("APPEND");
        m_logProperties.push_back(std::move(section));
    }
}

}  // namespace sondar::config
