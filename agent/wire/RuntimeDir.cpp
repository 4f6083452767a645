#include "RuntimeDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sondar::agent {

std::string RuntimeDirPath() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (xdg != nullptr && xdg[0] == '/' && lstat(xdg, &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == getuid())
        return std::string(xdg) + "/sondar-agent";
    return "/tmp/sondar-agent-" + std::to_string(getuid());
}

DirCheck CheckRuntimeDir(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? DirCheck::Missing : DirCheck::Unsafe;
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 07777) != 0700)
        return DirCheck::Unsafe;
    return DirCheck::Ok;
}

bool EnsureRuntimeDir(const std::string& path, std::string& error) {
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
