#pragma once
// Reads the lines of a JAS log on worker threads and files their entries on
// the calling thread, in file order, exactly as a line-by-line read would: the
// statement rules, the users and the process are settled there.

#include <cstdint>

#include "platform/ByteSource.h"

namespace sondar {

class LogLoad;

// Reads `source` from its start to its end into the load's model, which keeps
// no process filter; `workers` threads read lines while the calling thread
// files entries and reports progress. False when the load was asked to stop.
bool LoadJasLines(LogLoad& load, ByteSource& source, std::uint64_t fileSize, unsigned workers);

}  // namespace sondar
