#pragma once
// Reads the lines of a kernel debug log on worker threads and files their
// entries on the calling thread, in file order, exactly as a line-by-line read would.

#include <cstdint>

#include "platform/ByteSource.h"

namespace sondar {

class CSondarDoc;

// Reads `source` from its start to its end into `doc`; `workers` threads parse
// while the calling thread files entries and reports progress. False when the
// progress report asked to stop.
bool LoadKernelLines(CSondarDoc& doc, ByteSource& source, std::uint64_t fileSize, unsigned workers);

}  // namespace sondar
