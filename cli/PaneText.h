#pragma once
// Cell texts as the result panes print them, for the text report.

#include <cstdint>
#include <string>

#include "analysis/CacheAnalysis.h"
#include "base/LogDetail.h"

namespace sondar::cli {

// Microseconds as single-precision seconds with "%08.6f", as the panes print times.
std::string SecondsText(std::uint64_t micros);
std::string SecondsText(float seconds);
// A time of day in microseconds as "hh:mm:ss.uuuuuu".
std::string ClockText(std::uint64_t timeOfDay);
// The time from start to end, measured as every duration is.
std::string SpanText(std::uint64_t start, std::uint64_t end);
// An entry's own time stamp, "%02d:%02d:%02d.%06d".
std::string StampText(const CLogDetail& e);
// "pid/tid" for a kernel log, the user for a JAS log.
std::string SourceText(const CLogDetail& e, std::uint32_t format);
// "BSFN Warning", "BSFN Error", "GBR Error" or "ERROR".
std::string ErrorType(const CLogDetail& e);
// "name Handle:[h] Instance:[i]".
std::string CacheLabel(const CCacheAnalysis::CCache& cache);

}  // namespace sondar::cli
