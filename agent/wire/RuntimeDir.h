#pragma once
// The per-user directory that holds the agent endpoints: only its owner may
// enter it, so an endpoint found there was made by that user.

#include <sys/types.h>

#include <string>

namespace sondar::agent {

// $XDG_RUNTIME_DIR/sondar-agent when that variable names a directory of this
// user, else ~/.cache/sondar-agent ($HOME, or the account's home without it);
// empty when there is no home either.
std::string RuntimeDirPath();

enum class DirCheck { Ok, Missing, Unsafe };
// Ok only for a real directory (not a symlink) of this user with mode 0700;
// Missing for an empty path.
DirCheck CheckRuntimeDir(const std::string& path);

// Creates the directory 0700 when missing (and its parent, 0700, when that is
// missing), then checks it; false with `error` set when it is missing or
// unsafe afterwards.
bool EnsureRuntimeDir(const std::string& path, std::string& error);

std::string EndpointPath(const std::string& dir, pid_t pid);

}  // namespace sondar::agent
