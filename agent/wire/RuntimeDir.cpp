#include "RuntimeDir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sondar::agent {
namespace {

bool IsOwnDirectory(const char* path) {
    struct stat st;
    return path != nullptr && path[0] == '/' && lstat(path, &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == getuid();
}

// $HOME when it is an absolute path, else the home of the user's account;
// empty when neither is known.
std::string HomeDir() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || entry.pw_dir == nullptr || entry.pw_dir[0] != '/')
        return {};
    return entry.pw_dir;
}

// The directory holding `path`; empty for a path without one.
std::string Parent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string RuntimeDirPath() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (IsOwnDirectory(xdg)) return std::string(xdg) + "/sondar-agent";
    // Not /tmp: anyone may create a name there first. Nobody else can below
    // the user's home.
    std::string home = HomeDir();
    if (home.empty()) return {};
    while (!home.empty() && home.back() == '/')
        home.pop_back();
    return home + "/.cache/sondar-agent";
}

DirCheck CheckRuntimeDir(const std::string& path) {
    struct stat st;
    if (path.empty()) return DirCheck::Missing;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? DirCheck::Missing : DirCheck::Unsafe;
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 07777) != 0700)
        return DirCheck::Unsafe;
    return DirCheck::Ok;
}

bool EnsureRuntimeDir(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no runtime directory: neither XDG_RUNTIME_DIR nor a home directory is known";
        return false;
    }
    // ~/.cache may not exist yet; it gets the mode the XDG layout asks for.
    const std::string parent = Parent(path);
    if (!parent.empty() && mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) {
        error = parent + ": cannot create the directory: " + std::strerror(errno);
        return false;
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = path + ": cannot create the directory: " + std::strerror(errno);
        return false;
    }
    switch (CheckRuntimeDir(path)) {
        case DirCheck::Ok:
            return true;
        case DirCheck::Missing:
            error = path + ": the directory vanished";
            return false;
        case DirCheck::Unsafe:
            break;
    }
    error = path + ": not a directory of this user with mode 0700; refusing to use it";
    return false;
}

std::string EndpointPath(const std::string& dir, pid_t pid) {
    return dir + "/" + std::to_string(pid) + ".sock";
}

}  // namespace sondar::agent
