#pragma once
// The log as a timeline for trace viewers (Trace Event Format, object form):
// a complete event per business-function call, SQL statement and event-rule
// block, nested as the call tree nests them; an instant event per error or
// warning; the names of every process and thread.

#include <cstdint>
#include <vector>

namespace sondar {

class CLogModel;
class Output;
class CJASUser;
class CProcess;
class CThread;

// The part of a log a trace holds: the whole log, or one process, one thread
// or one JAS user of it (at most one is set). A part's events are those the
// whole log's trace gives it, with the same ids, times and sort order.
struct TraceNode {
    const CProcess* process = nullptr;
    const CThread* thread = nullptr;
    const CJASUser* user = nullptr;
};

// `lines` may hold each entry's line in the file, counted beside the load
// (StartKernelEntryLines); when they do not fit the model they are counted here.
void WriteTrace(const CLogModel& model, Output& out, std::vector<std::uint32_t> lines = {},
                TraceNode node = {});

}  // namespace sondar
