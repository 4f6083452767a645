#pragma once
// JAS log lines: header fields, message kinds, and statements rebuilt from
// their "Param" lines.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/LogDetail.h"
#include "model/KernelClassifier.h"

namespace sondar {

class LogLoad;
struct CSondarSettings;
class CJASUser;
struct JasHeader;
struct JasLine;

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
// The same once the user is known.
void FileUnderJasUser(const CSondarSettings& settings, CJASUser& user, CLogDetail* entry);

// The interned level, user and component of a line's header, with its user
// and the extra record of a line that carries nothing else. Lines repeat few
// headers, so a load finds them by the hash the reading thread took.
class JasHeaderCache {
public:
    struct Slot {
        CLogExtra extra;  // level, user ("SYSTEM LEVEL" for none) and component
        CJASUser* user = nullptr;
        const CLogExtra* plain = nullptr;
    };
    const Slot& Find(LogLoad& load, const JasLine& line);
    static Slot LookUp(LogLoad& load, const JasHeader& header);

private:
    std::unordered_map<std::uint64_t, Slot> m_slots;
};

// The fields of an entry a reading thread sets: kind and return value as if no
// statement waited, day, month and time. The message is stored by the reader.
void FillJasEntry(CLogDetail& entry, const JasLine& line);
// Files a read line's entry, in file order: the statement rules settle its kind
// and message, then its extra record, its user and its process. The entry
// holds what FillJasEntry set and, unless the line names a "Param", its stored
// message (JasMessageText). `headers` may be null.
void StoreJasLine(LogLoad& load, JasHeaderCache* headers, const JasLine& line, CLogDetail* entry);

// One accepted JAS line becomes an entry of the model (or nothing).
void ParseJasLine(LogLoad& load, std::string_view raw);

}  // namespace sondar
