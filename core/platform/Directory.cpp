/*
 * Lists folders, reads whole files under a size cap, deletes files and finds the Wine prefix,
 * through POSIX calls. Failure shows in the return value, and the functions that take an error
 * string put the path and the reason in it. Nothing is kept between calls.
 */
#include "platform/Directory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sondar::platform {

namespace {

std::string Reason(const std::string& path, int code) {
    return path + ": " + std::strerror(code);
}

}  // namespace

std::vector<DirEntry> ListDirectory(const std::string& dir) {
    std::vector<DirEntry> entries;
    DIR* handle = ::opendir(dir.c_str());
    if (handle == nullptr) return entries;
    while (const dirent* e = ::readdir(handle)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        DirEntry entry;
        entry.m_name = name;
        struct stat st {};
        // stat follows links, so a dangling link fails here and is still listed, as a
        // non-directory of size 0.
        if (::stat((dir + "/" + name).c_str(), &st) == 0) {
            entry.m_isDirectory = S_ISDIR(st.st_mode);
            if (S_ISREG(st.st_mode)) entry.m_size = std::uint64_t(st.st_size);
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(handle);
    return entries;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadFileWhole(const std::string& path, std::string& bytes, bool& missing, std::string& error,
                   std::uint64_t maxBytes) {
    bytes.clear();
    missing = false;
    // A look before the open, so that a device is never opened at all, and a
    // non-blocking open, so that a FIFO put there meanwhile cannot hang it.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // ENOTDIR counts as missing too: for "a/b" it means that "a" is not a folder, so nothing
        // can exist at the path.
        missing = errno == ENOENT || errno == ENOTDIR;
        error = Reason(path, errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        error = Reason(path, errno);
        return false;
    }
    // The path may have come to name something else since the stat, so the type is checked again
    // on the open descriptor.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + ": not a regular file";
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The reason is taken before close, which may overwrite errno.
            error = Reason(path, errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // Checked on the bytes really read, not on st_size, so a file that grows meanwhile is
        // still held to the cap; exactly maxBytes passes.
        if (bytes.size() + std::uint64_t(n) > maxBytes) {
            ::close(fd);
            bytes.clear();
            // A cap of 2097152 is shown as "2 MiB", one of 1000 as "1000 bytes".
            error = path + ": larger than " +
                    (maxBytes % (1 << 20) == 0 ? std::to_string(maxBytes >> 20) + " MiB"
                                               : std::to_string(maxBytes) + " bytes");
            return false;
        }
        bytes.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return true;
}

bool DeleteFile(const std::string& path, std::string& error) {
    if (::unlink(path.c_str()) == 0) return true;
    error = Reason(path, errno);
    return false;
}

std::string WinePrefix() {
    std::string prefix = Environment("WINEPREFIX");
    // A variable set to nothing counts as unset and falls through to HOME.
    if (!prefix.empty()) return prefix;
    const std::string home = Environment("HOME");
    return home.empty() ? std::string() : home + "/.wine";
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

}  // namespace sondar::platform
