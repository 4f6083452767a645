#pragma once
// Reads a kernel debug log on several threads into the model a line-by-line
// read builds: a reading thread cuts the file into jobs, worker threads parse
// them, the calling thread takes them back in file order, and filing threads
// (ProcessFiler) file each process' entries in file order.

#include <cstdint>

#include "platform/ByteSource.h"

namespace sondar {

class LogLoad;

// Reads `source` from where it stands to its end into the load's model with
// `workers` parsing threads, one reading thread and workers / 2 (1 to 4)
// filing threads; the calling thread orders the jobs and reports progress.
// False when the load was asked to stop.
bool LoadKernelLines(LogLoad& load, ByteSource& source, std::uint64_t fileSize, unsigned workers);

}  // namespace sondar
