#include "platform/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sondar::platform {

namespace {

// As many links as the system follows in one path before it gives up.
constexpr int kMaxLinks = 40;

std::string Reason(const std::string& path, int code) {
    return path + ": " + std::strerror(code);
}

// The permission bits a new file would get: 0666 less the process' umask.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The folder part of a path, with its trailing slash; "" for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The path a write of `path` replaces: `path` itself, or the final target of
// the chain of symbolic links it names (a relative link is resolved against
// the folder of the link). False with `error` set when the chain loops or a
// link cannot be read.
bool FinalTarget(const std::string& path, std::string& target, std::string& error) {
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (hops == kMaxLinks) {
            error = Reason(path, ELOOP);
            return false;
        }
        // The link's size is a hint only: read until the buffer has room to spare.
        std::vector<char> link(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = 0;
        while ((n = ::readlink(target.c_str(), link.data(), link.size())) >= 0 &&
               std::size_t(n) == link.size())
            link.resize(link.size() * 2);
        if (n <= 0) {
            error = Reason(path, n < 0 ? errno : ENOENT);
            return false;
        }
        const std::string next(link.data(), std::size_t(n));
        target = next.front() == '/' ? next : FolderOf(target) + next;
    }
}

}  // namespace

std::unique_ptr<WholeFileWriter> WholeFileWriter::Open(const std::string& path,
                                                       std::string& error) {
    std::string target;
    if (!FinalTarget(path, target, error)) return nullptr;

    // Only stat: opening a FIFO or a device to look at it could block or act.
    struct stat existing {};
    mode_t mode = NewFileMode();
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) {
        error = Reason(path, errno);
        return nullptr;
    }
    if (exists) {
        if (!S_ISREG(existing.st_mode)) {
            error = path + ": not a regular file";
            return nullptr;
        }
        // The mode, not access(): root may write anything, yet a file nobody
        // may write is read-only to the programs that share it.
        if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            error = path + ": the file is read-only";
            return nullptr;
        }
        mode = existing.st_mode & 07777;
    }

    const std::string folder = FolderOf(target);
    std::string temp = (folder.empty() ? std::string("./") : folder) + ".sondar-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = Reason(path, errno);
        return nullptr;
    }
    // The owner first: changing it may clear set-id bits, which fchmod then restores.
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
        ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        // Not allowed to give the file away: keep at least its group if we may.
        [[maybe_unused]] const int ignored = ::fchown(fd, uid_t(-1), existing.st_gid);
    }
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        error = Reason(path, errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return nullptr;
    }
    std::unique_ptr<WholeFileWriter> writer(new WholeFileWriter);
    writer->m_path = path;
    writer->m_target = std::move(target);
    writer->m_temp = std::move(temp);
    writer->m_stream = stream;
    writer->m_mode = mode;
    return writer;
}

WholeFileWriter::~WholeFileWriter() {
    if (m_stream == nullptr) return;
    std::fclose(m_stream);
    ::unlink(m_temp.c_str());
}

bool WholeFileWriter::Commit(std::string& error) {
    if (m_stream == nullptr) {
        error = Reason(m_path, EBADF);
        return false;
    }
    errno = 0;
    const int fd = ::fileno(m_stream);
    bool ok = std::fflush(m_stream) == 0 && std::ferror(m_stream) == 0 &&
              ::fchmod(fd, mode_t(m_mode)) == 0 && ::fsync(fd) == 0;
    // A write that failed earlier may have left errno behind it.
    int code = ok ? 0 : errno != 0 ? errno : EIO;
    if (std::fclose(m_stream) != 0 && ok) {
        ok = false;
        code = errno;
    }
    m_stream = nullptr;
    if (ok && ::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(m_temp.c_str());
        error = Reason(m_path, code);
    }
    return ok;
}

bool WriteFileWhole(const std::string& path, std::string_view bytes, std::string& error) {
    std::unique_ptr<WholeFileWriter> writer = WholeFileWriter::Open(path, error);
    if (!writer) return false;
    if (!bytes.empty() &&
        std::fwrite(bytes.data(), 1, bytes.size(), writer->Stream()) != bytes.size()) {
        error = Reason(path, errno != 0 ? errno : EIO);
        return false;  // the writer removes the temporary file
    }
    return writer->Commit(error);
}

}  // namespace sondar::platform
