#pragma once
// Reads the lines of a kernel debug log on worker threads and files their
// entries on the calling thread, in file order, exactly as a line-by-line read would.

#include <cstdint>

#include "platform/ByteSource.h"

namespace sondar {

class LogLoad;

// Reads `source` from where it stands to its end into the load's model;
// `workers` threads parse while the calling thread files entries and reports
// progress. False when the load was asked to stop.
bool LoadKernelLines(LogLoad& load, ByteSource& source, std::uint64_t fileSize, unsigned workers);

}  // namespace sondar
