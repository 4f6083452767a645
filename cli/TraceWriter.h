#pragma once
// The log as a timeline for trace viewers (Trace Event Format, object form):
// a complete event per business-function call, SQL statement and event-rule
// block, nested as the call tree nests them; an instant event per error or
// warning; the names of every process and thread.

namespace sondar {
class CLogModel;
}

namespace sondar::cli {

class Output;

void WriteTrace(const CLogModel& model, Output& out);

}  // namespace sondar::cli
