#pragma once
// A file another program keeps appending to, read piece by piece: what it is
// (which file sits at the path, how long it is) and the bytes between two offsets.

#include <cstdint>
#include <string>

namespace sondar::platform {

// Which file a path names and how long it is.
struct FileStamp {
    bool exists = false;       // false when the path names no regular file
    std::uint64_t device = 0;  // with the inode: the same file, renamed or not
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    bool SameFile(const FileStamp& o) const { return device == o.device && inode == o.inode; }
};

FileStamp StampOf(const std::string& path);

// Appends to `bytes` the file's bytes from `from` up to `to` (fewer when the
// file is shorter by now). False with `error` set when it cannot be read.
bool ReadRange(const std::string& path, std::uint64_t from, std::uint64_t to, std::string& bytes,
               std::string& error);

}  // namespace sondar::platform
