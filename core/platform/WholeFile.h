#pragma once
// Writing a file whole or not at all: the bytes go to a temporary file beside
// the target, are flushed to disk, and the temporary file is renamed over the
// target. A crash, a full disk or a refused write leaves the old file as it was.

#include <string>
#include <string_view>

namespace sondar::platform {

// Replaces (or creates) `path` with `bytes`. An existing file keeps its
// permission bits; a new one gets 0666 less the umask. False with `error`
// set (the path and the system's reason) when anything fails; the temporary
// file is removed then.
bool WriteFileWhole(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace sondar::platform
