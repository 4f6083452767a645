#pragma once
// One kernel debug log line read into its fields, apart from any model, so
// lines can be read on several threads and filed in order afterwards.

#include <cstdint>
#include <string_view>

#include "base/LogDetail.h"
#include "parse/KernelClassifier.h"

namespace sondar {

class CLogModel;
class LogLoad;

// A line that holds this anywhere is a UBE line.
inline constexpr std::string_view kUbeMark = "--UBE--";

// What format detection learnt and what the lines change as they are read.
struct KernelLineState {
    std::int32_t tabCount = 0;
    std::int32_t messageColumn = 0;  // a line may set it for every later line
    std::uint32_t pidFilter = 0;
    std::uint32_t headerStyle = 0;  // the separator of the last line that had one
    bool hasUbe = false;
};

// The fields of one accepted line; the texts are views into the raw line.
struct KernelLine {
    MonthText month;
    std::int32_t day = 0, hour = 0, minute = 0, second = 0, microsecond = 0;
    std::uint32_t pid = 0, tid = 0;
    std::string_view threadName;
    std::string_view message;
    Classification kind;
    SqlParts sql;
    bool isUbe = false;
    std::int8_t ubeLevel = 0;

    // Back to a fresh line, field by field: cheaper than assigning a new one
    // for every line, and the event text keeps its storage.
    void Reset() {
        month = MonthText();
        day = hour = minute = second = microsecond = 0;
        pid = tid = 0;
        // Each cleared by itself: a chained assignment reads back the view just
        // written, and that read waits for the two stores.
        threadName = {};
        message = {};
        kind.kind = EntryKind::Plain;
        kind.returnValue = 0;
        kind.eventText.clear();
        sql = SqlParts();
        isUbe = false;
        ubeLevel = 0;
    }
};

// Reads one raw line. False when it makes no entry (skipped, or dropped by the
// process filter); `state` takes the line's effects either way.
bool ReadKernelLine(std::string_view raw, KernelLineState& state, KernelLine& out);
// The same for a line's text: the raw line up to its first zero byte (LineText).
// `mayBeUbe` false says the line holds no "--UBE--" (its job holds none).
bool ReadKernelText(std::string_view line, KernelLineState& state, KernelLine& out,
                    bool mayBeUbe = true);

// True when ReadKernelText would make an entry of the line, found from its
// header alone; `scratch` holds the header fields read.
bool KernelLineIsEntry(std::string_view line, KernelLineState& state, KernelLine& scratch);

// Sets the entry's fields that need no text store: kind, time, ids, UBE marks, verb.
void FillEntry(CLogDetail& entry, const KernelLine& line);

// The extra record of a line: its event text and SQL table (interned by the
// caller) and, when they do not fit the time of day, its time fields.
CLogExtra KernelExtra(const KernelLine& line, Text eventText, Text sqlTable);

// Makes the entry of a line read by ReadKernelLine and dispatches it.
void StoreKernelLine(LogLoad& load, const KernelLine& line);

KernelLineState KernelStateOf(const CLogModel& model);
void ApplyKernelState(CLogModel& model, const KernelLineState& state);

// One accepted kernel line becomes an entry of the model (or nothing).
void ParseKernelLine(LogLoad& load, std::string_view raw);

}  // namespace sondar
