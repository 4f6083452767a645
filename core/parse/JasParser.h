#pragma once
// JAS log lines: header fields, message kinds, and statements rebuilt from
// their "Param" lines.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/LogDetail.h"
#include "model/JasParamState.h"
#include "parse/KernelClassifier.h"

namespace sondar {

class CLogModel;
class LogLoad;
struct AnalysisSettings;
class CJASUser;
struct JasHeader;
struct JasLine;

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
// The same once the user is known. `kind` is the entry's kind as classified:
// the entry's own field may be changed by the filing of its thread meanwhile.
void FileUnderJasUser(const AnalysisSettings& settings, CJASUser& user, CLogDetail* entry,
                      EntryKind kind);

// Interns a line's level, user ("SYSTEM LEVEL" for none) and component into
// `extra`; `plain` is the shared record of a line that carries nothing else.
void InternJasHeader(CLogModel& model, const JasHeader& header, CLogExtra& extra,
                     const CLogExtra*& plain);
// The shared record of a line with the interned header `header` and these
// texts, and its time fields when the time of day cannot give them back.
const CLogExtra* JasLineExtra(CLogModel& model, const CLogExtra& header, const JasLine& line,
                              std::string_view eventText, std::string_view sqlTable);

// The fields of an entry taken from its read line: kind and return value,
// day, month and time.
void FillJasEntry(CLogDetail& entry, const JasLine& line);
// One accepted JAS line becomes an entry of the model (or nothing).
void ParseJasLine(LogLoad& load, std::string_view raw);

}  // namespace sondar
