#include "platform/File.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sondar::platform {
namespace {

// A regular file is read up to its size at open: a program appending to it
// while it loads adds what the next load reads. A file cut meanwhile ends
// early, and says so.
class FdSource final : public ByteSource {
public:
    FdSource(int fd, std::uint64_t size, bool seekable)
        : m_fd(fd), m_size(size), m_seekable(seekable) {}
    ~FdSource() override { ::close(m_fd); }
    FdSource(const FdSource&) = delete;
    FdSource& operator=(const FdSource&) = delete;

    long Read(char* buffer, std::size_t n) override {
        if (m_seekable) {
            if (m_pos == m_size) {
                CheckCutAtEnd();
                return 0;
            }
            n = static_cast<std::size_t>(std::min<std::uint64_t>(n, m_size - m_pos));
        }
        for (;;) {
            const ssize_t k = ::read(m_fd, buffer, n);
            if (k < 0 && errno == EINTR) continue;
            if (k > 0) {
                m_pos += static_cast<std::uint64_t>(k);
            } else if (k == 0 && m_seekable) {
                m_changed = true;  // the end came before the size at open
            }
            return static_cast<long>(k);
        }
    }
    bool Rewind() override {
        if (!m_seekable || ::lseek(m_fd, 0, SEEK_SET) != 0) return false;
        m_pos = 0;
        m_checkedEnd = false;
        return true;
    }
    std::uint64_t Size() const override { return m_size; }
    bool CanRewind() const override { return m_seekable; }
    bool Changed() const override { return m_changed; }

private:
    // Every byte came, but the file may have been cut and written again behind
    // the read: shorter now than at open, it is not the file that was read.
    void CheckCutAtEnd() {
        if (m_checkedEnd) return;
        m_checkedEnd = true;
        struct stat st {};
        if (::fstat(m_fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) < m_size)
            m_changed = true;
    }

    int m_fd;
    std::uint64_t m_size;
    std::uint64_t m_pos = 0;  // bytes read since the last rewind
    bool m_seekable;
    bool m_changed = false;
    bool m_checkedEnd = false;
};

std::string SystemError(int code) {
    return std::strerror(code);
}

std::string TempDirectory() {
    const char* dir = std::getenv("TMPDIR");
    if (dir != nullptr && *dir != '\0') return dir;
    return "/tmp";
}

}  // namespace

std::unique_ptr<ByteSource> OpenShared(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = SystemError(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = SystemError(errno);
        ::close(fd);
        return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "Is a directory";
        ::close(fd);
        return nullptr;
    }
    // A pipe, a FIFO or a device is read once from start to end.
    const bool regular = S_ISREG(st.st_mode);
    if (regular) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::make_unique<FdSource>(fd, regular ? static_cast<std::uint64_t>(st.st_size) : 0,
                                      regular);
}

std::string MakeTempFile(const std::string& prefix, std::string& error) {
    std::string pattern = TempDirectory() + "/" + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = SystemError(errno);
        return {};
    }
    ::close(fd);
    return name.data();
}

bool CopyFile(const std::string& from, const std::string& to, std::string& error) {
    auto source = OpenShared(from, error);
    if (!source) return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        error = SystemError(errno);
        return false;
    }
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    for (;;) {
        const long n = source->Read(buffer.data(), buffer.size());
        if (n <= 0) {
            if (n < 0) {
                error = SystemError(errno);
                ok = false;
            }
            break;
        }
        for (long done = 0; done < n;) {
            const ssize_t w =
                ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                error = SystemError(errno);
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    if (::close(out) != 0 && ok) {
        error = SystemError(errno);
        ok = false;
    }
    return ok;
}

void RemoveFile(const std::string& path) {
    ::unlink(path.c_str());
}

bool TruncateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::ftruncate(fd, 0) == 0;
    ::close(fd);
    return ok;
}

bool TruncateRegularFile(const std::string& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = SystemError(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return false;
    }
    // Non-blocking, and checked again once open: the path may have changed meanwhile.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = SystemError(errno);
        return false;
    }
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok)
        error = "not a regular file";
    else if (::ftruncate(fd, 0) != 0) {
        error = SystemError(errno);
        ok = false;
    }
    ::close(fd);
    return ok;
}

std::int64_t WritableFileSize(const std::string& path) {
    // The path comes from another program: only a regular file is opened, so
    // a device or a FIFO named there is never touched.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    const off_t end = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    return end < 0 ? -1 : static_cast<std::int64_t>(end);
}

std::unique_ptr<AppendFile> AppendFile::Open(const std::string& path, std::string& error) {
    // No O_CREAT: a log that is gone is reported, not made anew.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        error = SystemError(errno);
        return nullptr;
    }
    return std::unique_ptr<AppendFile>(new AppendFile(fd));
}

AppendFile::~AppendFile() {
    ::close(m_fd);
}

bool AppendFile::Write(std::string_view bytes, std::string& error) {
    while (!bytes.empty()) {
        const ssize_t w = ::write(m_fd, bytes.data(), bytes.size());
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            error = SystemError(w < 0 ? errno : EIO);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(w));
    }
    return true;
}

}  // namespace sondar::platform
