#pragma once
// Where the JDE client's Windows paths lie on this machine: it runs under
// Wine, so "C:\E920" is a folder of the Wine prefix.

#include <string>
#include <string_view>

namespace sondar::config {

// The local path of a Windows path: the drive through the prefix's
// dosdevices (drive C also through drive_c), each existing folder or file
// name matched without regard to case as Windows does. A path that is
// already absolute here stays as it is; empty when the drive is unknown.
std::string WindowsToLocalPath(std::string_view windowsPath, const std::string& prefix);

// The entry of `dir` that `name` stands for: the same bytes first, else the
// first one equal without regard to case, else `name` itself.
std::string LocalName(const std::string& dir, std::string_view name);

// Where the configuration files are looked for.
struct JdeLocations {
    std::string m_winePrefix;
    std::string m_jdeIni;  // local path of jde.ini
};

// SONDAR_JDE_INI when set, else `setting` when not empty, else jde.ini in the
// Windows directory of the Wine prefix ($WINEPREFIX, else ~/.wine).
JdeLocations DefaultJdeLocations(const std::string& setting);
// jde.ini in the prefix's Windows directory.
std::string PrefixJdeIni(const std::string& prefix);

}  // namespace sondar::config
