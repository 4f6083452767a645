#pragma once
// Directory listing, whole-file reading and deletion for the configuration
// tools, which work on small files and folders the user names.

#include <cstdint>
#include <string>
#include <vector>

namespace sondar::platform {

struct DirEntry {
    std::string m_name;
    bool m_isDirectory = false;  // following symbolic links
    std::uint64_t m_size = 0;    // bytes of a regular file, 0 otherwise
};

// The entries of `dir` in the order the system lists them, without "." and
// "..". Empty when it cannot be read.
std::vector<DirEntry> ListDirectory(const std::string& dir);

bool IsDirectory(const std::string& path);

// Reads a whole regular file of at most `maxBytes` bytes. Anything else at
// the path (a folder, a FIFO, a device) is refused at once: it is never opened
// in a way that could block. False with `error` set (the path and the reason)
// when it cannot be read, and `missing` set too when it does not exist.
bool ReadFileWhole(const std::string& path, std::string& bytes, bool& missing, std::string& error,
                   std::uint64_t maxBytes = UINT64_MAX);

// Deletes one file (never a folder). False with `error` (path and reason).
bool DeleteFile(const std::string& path, std::string& error);

// $WINEPREFIX, else ~/.wine; empty when neither can be told.
std::string WinePrefix();

// The value of an environment variable, empty when it is not set.
std::string Environment(const char* name);

}  // namespace sondar::platform
