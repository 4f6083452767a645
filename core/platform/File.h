#pragma once
// The few file services the core needs, behind plain functions.

#include <memory>
#include <string>

#include "platform/ByteSource.h"

namespace sondar::platform {

// Opens a regular file, a FIFO or a character device for reading while other
// programs may still write, append or truncate it (only a regular file can be
// rewound or has a size). Null with `error` set (the system's reason) when it cannot.
std::unique_ptr<ByteSource> OpenShared(const std::string& path, std::string& error);

// Creates an empty, uniquely named file with the name prefix `prefix` in the
// user's temporary directory and returns its path; empty with `error` set on failure.
std::string MakeTempFile(const std::string& prefix, std::string& error);

// Copies `from` over `to`. False with `error` set on failure.
bool CopyFile(const std::string& from, const std::string& to, std::string& error);

void RemoveFile(const std::string& path);

// Truncates the file to length 0. False when it cannot be opened for writing.
bool TruncateFile(const std::string& path);

}  // namespace sondar::platform
