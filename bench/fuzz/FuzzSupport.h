#pragma once
// What the fuzz targets share: the document set-up read from the first input
// bytes, line splitting, and a walk over the finished model that touches every
// text and pointer, so a dangling one shows under AddressSanitizer.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/LogModel.h"

namespace sondar::fuzz {

// The first kPrefix bytes choose the detection fields and settings; the rest is the log.
constexpr std::size_t kPrefix = 4;

struct FuzzInput {
    AnalysisSettings settings;
    std::int32_t tabCount = 0;
    std::int32_t messageColumn = 0;
    std::uint32_t headerStyle = 0;
    std::uint32_t pidFilter = 0;
    std::string_view log;
};

// False when the input is too short to hold the prefix.
bool ReadInput(const std::uint8_t* data, std::size_t size, FuzzInput& in);

// Applies the detection fields of `in` to a fresh model.
void Prepare(CLogModel& model, const FuzzInput& in);

// The text split at CR and LF, each piece cut to raw-line length; the last
// piece is kept even without a terminator.
std::vector<std::string_view> SplitLines(std::string_view text);

// Reads every text of every entry and follows every list of the model; traps
// when an invariant of the model does not hold.
void WalkModel(const CLogModel& model);

// Builds the timeline of every thread and JAS user and traps unless its
// spans nest: each ends within the span that holds it (the latest one of
// lower depth) and no later than the one after it starts, all within the lane.
void CheckSpans(const CLogModel& model);

// Traps, after saying what differs, unless the two models are the same: entries field by field,
// processes, threads and their lists, and the detection fields.
void ExpectSameModel(const CLogModel& a, const CLogModel& b);

}  // namespace sondar::fuzz
