/*
 * Opens a file once and maps page-aligned windows of it on request. A window borrows the
 * descriptor only while it is constructed; the mapping then stands by itself until the window is
 * destroyed.
 */
#include "platform/MappedFile.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sondar::platform {

MappedFile::MappedFile(const std::string& path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_size > 0) {
        m_size = static_cast<std::size_t>(st.st_size);
    }
}

MappedFile::~MappedFile() {
    if (m_fd >= 0) ::close(m_fd);
}

FileWindow::FileWindow(const MappedFile& file, std::size_t from, std::size_t to)
    : m_fileSize(file.Size()) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // mmap accepts only page-aligned offsets. With 4,096-byte pages, a 10,000-byte file and the
    // range 5,000 to 20,000, the offset is 4,096 and the length 5,904, which reaches the end.
    m_offset = from / page * page;
    m_length = std::min(file.Size(), to) - m_offset;
    void* p =
        ::mmap(nullptr, m_length, PROT_READ, MAP_PRIVATE, file.m_fd, static_cast<off_t>(m_offset));
    if (p != MAP_FAILED) m_data = static_cast<const char*>(p);
}

FileWindow::~FileWindow() {
    if (m_data != nullptr) ::munmap(const_cast<char*>(m_data), m_length);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace sondar::platform
