#pragma once
// The few file services the core needs, behind plain functions.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ByteSource.h"

namespace sondar::platform {

// Opens a regular file, a FIFO or a character device for reading while other
// programs may still write, append or truncate it (only a regular file can be
// rewound or has a size). A regular file is read up to its size at open, and
// its source tells when it was cut before that. Null with `error` set (the
// system's reason) when it cannot.
std::unique_ptr<ByteSource> OpenShared(const std::string& path, std::string& error);

// Creates an empty, uniquely named file with the name prefix `prefix` in the
// user's temporary directory and returns its path; empty with `error` set on failure.
std::string MakeTempFile(const std::string& prefix, std::string& error);

// Copies `from` over `to`. False with `error` set on failure.
bool CopyFile(const std::string& from, const std::string& to, std::string& error);

void RemoveFile(const std::string& path);

// Truncates the file to length 0. False when it cannot be opened for writing.
bool TruncateFile(const std::string& path);
// Truncates a regular file to length 0; anything else (a folder, a device, a
// FIFO) is never opened. False with `error` set to the reason when it fails.
bool TruncateRegularFile(const std::string& path, std::string& error);

// The length of a regular file opened for reading and writing, 64-bit; -1
// when it is not a regular file or cannot be opened so.
std::int64_t WritableFileSize(const std::string& path);

// A file opened for appending raw bytes: every write lands at the end as it
// is then, whatever other programs wrote meanwhile; the file is never truncated.
class AppendFile {
public:
    // Null with `error` set (the system's reason) when it cannot be opened.
    static std::unique_ptr<AppendFile> Open(const std::string& path, std::string& error);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // All the bytes, or false with `error` set.
    bool Write(std::string_view bytes, std::string& error);

private:
    explicit AppendFile(int fd) : m_fd(fd) {}
    int m_fd;
};

}  // namespace sondar::platform
