/*
 * Finds the installation directory in the settings and lists the spec files below it.
 * FindSpecFiles takes the directory as a local path, looks one folder level down, and uses
 * MatchesStem to pick files and PathLessNoCase to order them.
 */
#include "config/SpecFiles.h"

#include "config/WinePath.h"
#include "platform/Directory.h"
#include "text/Cp1252.h"

#include <algorithm>

namespace sondar::config {

std::string InstallationPath(const ProfileFile& jdeIni) {
    constexpr std::size_t kBuffer = 256;
    std::string path = jdeIni.ReadString("INSTALL", "B9", "", kBuffer);
    if (path.empty()) path = jdeIni.ReadString("INSTALL", "B733", "", kBuffer);
    return path;
}

bool MatchesStem(std::string_view fileName, std::string_view stem) {
    if (fileName.size() < stem.size() || !EqualsNoCase(fileName.substr(0, stem.size()), stem))
        return false;
    // Equal sizes are tested first, so the index stays inside the name. "glbltbl.ddb" matches
    // "glbltbl", "glbltbl2.ddb" does not.
    return fileName.size() == stem.size() || fileName[stem.size()] == '.';
}

bool PathLessNoCase(const std::string& a, const std::string& b) {
    return ToUpper(a) < ToUpper(b);
}

std::vector<SpecFile> FindSpecFiles(const std::string& installDir) {
    std::vector<SpecFile> files;
    // Without this, an empty directory would make the paths below start at the root "/".
    if (installDir.empty()) return files;
    const std::vector<platform::DirEntry> folders = platform::ListDirectory(installDir);
    for (std::string_view stem : {"glbltbl", "dddict", "ddtext"}) {
        for (const platform::DirEntry& folder : folders) {
            if (!folder.m_isDirectory) continue;
            const std::string dir = installDir + "/" + folder.m_name;
            const std::string spec = dir + "/" + LocalName(dir, "spec");
            for (const platform::DirEntry& entry : platform::ListDirectory(spec))
                if (MatchesStem(entry.m_name, stem))
                    files.push_back({spec + "/" + entry.m_name, entry.m_size});
        }
    }
    // Paths that differ only in case compare equal, and the stable sort keeps them in the order
    // they were listed.
    std::stable_sort(files.begin(), files.end(), [](const SpecFile& a, const SpecFile& b) {
        return PathLessNoCase(a.m_path, b.m_path);
    });
    return files;
}

}  // namespace sondar::config
