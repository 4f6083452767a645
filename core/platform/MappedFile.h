#pragma once
// A file read through windows mapped from it: each window maps only its part
// of the file and unmaps it when done, so a large file never counts in full
// towards the program's memory.

#include <cstddef>
#include <string>
#include <string_view>

namespace sondar::platform {

// A file open for reading; its size is taken when it is opened.
class MappedFile {
public:
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // 0 when it cannot be opened or is empty.
    std::size_t Size() const { return m_size; }

private:
    friend class FileWindow;
    int m_fd = -1;
    std::size_t m_size = 0;
};

// The bytes of the file from a page boundary at or before `from`, up to `to`
// or its end, mapped while it lives.
class FileWindow {
public:
    FileWindow(const MappedFile& file, std::size_t from, std::size_t to);
    ~FileWindow();
    FileWindow(const FileWindow&) = delete;
    FileWindow& operator=(const FileWindow&) = delete;

    bool ok() const { return m_data != nullptr; }
    // The mapped bytes; index 0 is the file's byte at Offset().
    std::string_view Bytes() const { return {m_data, m_data != nullptr ? m_length : 0}; }
    std::size_t Offset() const { return m_offset; }
    bool ReachesEnd() const { return m_offset + m_length == m_fileSize; }

private:
    const char* m_data = nullptr;
    std::size_t m_offset = 0;
    std::size_t m_length = 0;
    std::size_t m_fileSize = 0;
};

// Whether `path` names a regular file (not a pipe, a device or a folder).
bool IsRegularFile(const std::string& path);

}  // namespace sondar::platform
