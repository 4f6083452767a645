#pragma once
// JAS log lines: header fields, message kinds, and statements rebuilt from
// their "Param" lines.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/LogDetail.h"
#include "model/KernelClassifier.h"

namespace sondar {

class LogLoad;

// The statement being completed by "Param" lines, for one load.
struct JasParamState {
    std::string pendingJasSql;
    std::int32_t pendingJasParams = 0;
};

// May rewrite `message` (numbered markers, the completed statement).
Classification ClassifyJasMessage(std::string_view level, std::string& message,
                                  JasParamState& state);

struct JasParam {
    std::int32_t index = 0;
    std::string value;
};
// Trims trailing spaces and commas from `message` and reads index and value.
JasParam ParseJasParam(std::string& message);

// Files the entry under its user, settling the user's pending statement and call.
void AddJasUserEntry(LogLoad& load, CLogDetail* entry);

// One accepted JAS line becomes an entry of the model (or nothing).
void ParseJasLine(LogLoad& load, std::string_view raw);

}  // namespace sondar
