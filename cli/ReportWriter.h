#pragma once
// `sondar-cli report`: the model of a loaded document as a text report for a
// terminal, laid out as the result panes show it, long sections cut to a top N.

#include <cstddef>
#include <cstdint>

namespace sondar {
class CLogModel;
class Output;
}  // namespace sondar

namespace sondar::cli {

struct CliOptions;

void WriteReport(const CLogModel& doc, const CliOptions& options, Output& out);

// The one line of `report --quiet`: entries, processes or users, load time
// and throughput. Reads only counts, so it costs nothing beyond the load.
void WriteSummaryLine(const CLogModel& doc, double seconds, std::uint64_t bytes, Output& out);

}  // namespace sondar::cli
