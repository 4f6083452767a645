#pragma once
// A kernel debug log of the "-" header style with a thread-name column: 20
// processes with several threads each, every thread telling its own story of
// event rules, nested business functions, table I/O, jdeCache work and errors.

#include <cstdint>

#include "LogWriter.h"

namespace sondar::gen {

// What the threads mostly do. `Mixed` is the default log; `Sql` is a database-heavy
// one: most episodes are table I/O with long statements over joined tables, and
// business functions pass many parameters.
enum class KernelMix { Mixed, Sql };

// Writes lines until the writer's budget is used up.
void WriteKernelLog(LogWriter& out, std::uint64_t seed, std::uint64_t size,
                    KernelMix mix = KernelMix::Mixed);

}  // namespace sondar::gen
