#pragma once
// Reads the lines of a JAS log on worker threads and files their entries on
// the calling thread, in file order, exactly as a line-by-line read would: the
// statement rules, the users and the process are settled there.

#include <cstdint>

#include "model/ByteSource.h"

namespace sondar {

class CSondarDoc;

// Reads `source` from its start to its end into `doc`, which keeps no process
// filter; `workers` threads read lines while the calling thread files entries
// and reports progress. False when the progress report asked to stop.
bool LoadJasLines(CSondarDoc& doc, ByteSource& source, std::uint64_t fileSize, unsigned workers);

}  // namespace sondar
