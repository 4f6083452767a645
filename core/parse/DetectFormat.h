#pragma once
// Decides from the start of a file whether it is a kernel debug log or a JAS log.

namespace sondar {

class CLogModel;
class LineReader;

// Reads at most 5,001 lines for each of the two tests. On success the model's
// m_format is 1 for a JAS log and unchanged for a kernel log, whose tab count
// or message column may be set; on failure nothing is changed.
bool DetectFormat(LineReader& reader, CLogModel& model);

}  // namespace sondar
