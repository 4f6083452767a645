#pragma once
// The local global-table and data-dictionary spec files of the JDE
// installation: "glbltbl.*", "dddict.*" and "ddtext.*" in the spec folder of
// each folder directly under the installation directory.

#include "config/ProfileFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sondar::config {

struct SpecFile {
    std::string m_path;
    std::uint64_t m_size = 0;  // bytes; 0 for a folder that matches a pattern
};

// jde.ini [INSTALL] B9, else B733, as Windows names it; empty when neither is set.
std::string InstallationPath(const ProfileFile& jdeIni);

// Whether a file name matches "<stem>.*" as Windows matches it, without
// regard to case ("glbltbl" itself too).
bool MatchesStem(std::string_view fileName, std::string_view stem);

// The spec files under the local installation directory, pattern by
// pattern, then sorted by path without regard to case. Folders that are
// missing list nothing.
std::vector<SpecFile> FindSpecFiles(const std::string& installDir);

// Whether a sorts before b by path without regard to case.
bool PathLessNoCase(const std::string& a, const std::string& b);

}  // namespace sondar::config
