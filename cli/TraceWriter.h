#pragma once
// The log as a timeline for trace viewers (Trace Event Format, object form):
// a complete event per business-function call, SQL statement and event-rule
// block, nested as the call tree nests them; an instant event per error or
// warning; the names of every process and thread.

#include <cstdint>
#include <vector>

namespace sondar {
class CLogModel;
}

namespace sondar::cli {

class Output;

// `lines` may hold each entry's line in the file, counted beside the load
// (StartKernelEntryLines); when they do not fit the model they are counted here.
void WriteTrace(const CLogModel& model, Output& out, std::vector<std::uint32_t> lines = {});

}  // namespace sondar::cli
