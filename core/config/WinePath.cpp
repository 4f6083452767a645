/*
 * Maps Windows paths to local ones by finding the drive's folder in the prefix and then matching
 * one path component at a time against the directories on disk. DefaultJdeLocations builds on this
 * to settle where jde.ini is, falling back to a path derived from the prefix.
 */
#include "config/WinePath.h"

#include "platform/Directory.h"
#include "text/Cp1252.h"

#include <cctype>
#include <vector>

namespace sondar::config {

namespace {

std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = path.find_first_of("\\/", pos);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(pos, end - pos);
        // Resolved on the text alone, before a directory is looked at; at the root it has no
        // effect, so the path cannot climb above the drive.
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    return parts;
}

}  // namespace

std::string LocalName(const std::string& dir, std::string_view name) {
    const std::vector<platform::DirEntry> entries = platform::ListDirectory(dir);
    for (const platform::DirEntry& entry : entries)
        if (entry.m_name == name) return entry.m_name;
    // A second pass, so that an exact match later in the listing still wins over an earlier one
    // differing in case.
    for (const platform::DirEntry& entry : entries)
        if (EqualsNoCase(entry.m_name, name)) return entry.m_name;
    return std::string(name);
}

std::string WindowsToLocalPath(std::string_view windowsPath, const std::string& prefix) {
    if (!windowsPath.empty() && windowsPath.front() == '/') return std::string(windowsPath);
    if (prefix.empty() || windowsPath.size() < 2 || windowsPath[1] != ':' ||
        !std::isalpha(static_cast<unsigned char>(windowsPath[0])))
        return {};
    const char drive = char(std::tolower(static_cast<unsigned char>(windowsPath[0])));
    std::string local = prefix + "/dosdevices/" + drive + ":";
    if (!platform::IsDirectory(local)) {
        if (drive != 'c') return {};
        local = prefix + "/drive_c";
    }
    // Each name is looked up in the folder resolved so far, so the order matters. A component that
    // does not exist keeps its given spelling, which lets the path of a file yet to be created
    // come out whole.
    for (std::string_view part : Components(windowsPath.substr(2)))
        local += "/" + LocalName(local, part);
    return local;
}

std::string PrefixJdeIni(const std::string& prefix) {
    return WindowsToLocalPath("C:\\windows\\jde.ini", prefix);
}

JdeLocations DefaultJdeLocations(const std::string& setting) {
    JdeLocations locations;
    locations.m_winePrefix = platform::WinePrefix();
    locations.m_jdeIni = platform::Environment("SONDAR_JDE_INI");
    if (locations.m_jdeIni.empty()) locations.m_jdeIni = setting;
    // Needs the prefix set above; with an empty prefix the result stays empty.
    if (locations.m_jdeIni.empty()) locations.m_jdeIni = PrefixJdeIni(locations.m_winePrefix);
    return locations;
}

}  // namespace sondar::config
