#pragma once
// A kernel debug log of the "-" header style with a thread-name column: 20
// processes with several threads each, every thread telling its own story of
// event rules, nested business functions, table I/O, jdeCache work and errors.

#include <cstdint>

#include "LogWriter.h"

namespace sondar::gen {

// Writes lines until the writer's budget is used up.
void WriteKernelLog(LogWriter& out, std::uint64_t seed, std::uint64_t size);

}  // namespace sondar::gen
