#pragma once
// A JAS debug log: web users (20 by default) and the system interleaved, with form events,
// parameterised SQL and its "Param" lines, object calls, warnings and severe
// errors followed by their stack traces.

#include <cstdint>

#include "LogWriter.h"

namespace sondar::gen {

struct JasLogOptions {
    int users = 20;          // web users beside the system; past the 20 names, numbered ones
    int markerPercent = 85;  // statements written with "?" markers and "Param" lines
    // As the web clients of some releases write: a "[Line -1]" column before the
    // level, business-function calls with their "NER:" and long "IN:" parameter
    // lines, "Executing TER" lines, and errors whose body runs on over lines
    // without a header. Off, the log is what it always was, byte for byte.
    bool realLines = false;
};

// Writes lines until the writer's budget is used up.
void WriteJasLog(LogWriter& out, std::uint64_t seed, std::uint64_t size,
                 const JasLogOptions& options = {});

}  // namespace sondar::gen
