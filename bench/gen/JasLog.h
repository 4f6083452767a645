#pragma once
// A JAS debug log: 20 web users and the system interleaved, with form events,
// parameterised SQL and its "Param" lines, object calls, warnings and severe
// errors followed by their stack traces.

#include <cstdint>

#include "LogWriter.h"

namespace sondar::gen {

// Writes lines until the writer's budget is used up.
void WriteJasLog(LogWriter& out, std::uint64_t seed, std::uint64_t size);

}  // namespace sondar::gen
