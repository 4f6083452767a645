/*
 * Takes a snapshot of which file sits at a path and how long it is, and reads a byte range of it
 * by offset. Both work from the path and keep no descriptor open between calls.
 */
#include "platform/GrowingFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sondar::platform {

FileStamp StampOf(const std::string& path) {
    FileStamp stamp;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    return stamp;
}

bool ReadRange(const std::string& path, std::uint64_t from, std::uint64_t to, std::string& bytes,
               std::string& error) {
    if (to <= from) return true;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const std::size_t start = bytes.size();
    // Grown to the full range first, then trimmed to what arrived. With 10 bytes held and the
    // range 100 to 150 of a file now 130 long, it grows to 60 and ends at 40, still returning
    // true.
    bytes.resize(start + static_cast<std::size_t>(to - from));
    std::size_t got = 0;
    bool ok = true;
    while (start + got < bytes.size()) {
        const ssize_t k = ::pread(fd, bytes.data() + start + got, bytes.size() - start - got,
                                  static_cast<off_t>(from + got));
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) {
            error = std::strerror(errno);
            ok = false;
        }
        if (k <= 0) break;  // cut meanwhile: what was there is all there is
        got += static_cast<std::size_t>(k);
    }
    ::close(fd);
    bytes.resize(start + got);
    return ok;
}

}  // namespace sondar::platform
