#pragma once
// The workstation's JDE configuration as the settings editor shows it: the
// debug, security, mail, network and UBE entries of jde.ini and the logging
// sections of the JAS runtime's jdelog.properties.

#include "config/WinePath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sondar::config {

// One section of jdelog.properties.
struct CJASLogProperties {
    std::string m_file;
    std::string m_level;
    std::string m_format;
    std::string m_maxFileSize;
    std::string m_maxBackupIndex;
    std::string m_component;
    std::string m_append;
    std::string m_section;
    std::string m_path;  // local path of the file
};

class JdeConfig {
public:
    // Reads jde.ini, the web-application directory (once, here) and, when
    // there is one, its jdelog.properties.
    explicit JdeConfig(JdeLocations locations);

    // A missing file or key reads as empty text or 0; the read's error is kept.
    void ReadJdeIni();
    // The sections of jdelog.properties, in file order; none without the file.
    void ReadJasLogProperties();

    const JdeLocations& Locations() const { return m_locations; }
    const std::string& JdeIniPath() const { return m_locations.m_jdeIni; }
    // Local path of jdelog.properties; empty without a web-application directory.
    std::string JasLogPropertiesPath() const;

    std::string m_securityServer;
    std::int32_t m_connectPort = 0;
    std::int32_t m_listenPort = 0;
    std::int32_t m_ubeDebugLevel = 0;
    std::int32_t m_ubeSaveLogFile = 0;
    std::string m_debugOutput;
    std::string m_debugLevel;
    std::string m_debugFile;
    std::string m_jobFile;
    std::string m_mailRule;
    std::vector<CJASLogProperties> m_logProperties;
    std::string m_webInfDir;  // as Windows names it
    // Why the last read of jde.ini found nothing: the path and the reason,
    // empty when it was read; missing when there is no such file.
    std::string m_jdeIniError;
    bool m_jdeIniMissing = false;

private:
    JdeLocations m_locations;
};

}  // namespace sondar::config
