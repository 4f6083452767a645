#pragma once
// Writing a file whole or not at all: the bytes go to a temporary file beside
// the target, are flushed to disk, and the temporary file is renamed over the
// target. A crash, a full disk or a refused write leaves the old file as it was.

#include <string>
#include <string_view>

namespace sondar::platform {

// Replaces (or creates) `path` with `bytes`. A symbolic link is written
// through: its final target is replaced, so the link and every other link to
// that file see the new contents. An existing file keeps its permission bits
// and, where the process may set them, its owner and group; a new one gets
// 0666 less the umask. Refused at once, before anything is written: a target
// that is not a regular file (a folder, a FIFO, a device) and a file whose
// mode has no write bit at all (a read-only file, for every user, root
// included). False with `error` set (the path and the reason) when anything
// fails; the temporary file is removed then.
bool WriteFileWhole(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace sondar::platform
