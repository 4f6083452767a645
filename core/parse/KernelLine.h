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

// What the last usual header held, for lines read one after another from
// bytes that stay put: nearly every line repeats its predecessor's date and
// time up to the seconds, and most its "- pid/tid thread<tab>", which are then
// not read again. Only a cache: a line reads the same with it or without it.
struct KernelHeaderMemo {
    // "Mmm DD HH:MM:SS" as two overlapping words (bytes 0-7 and 7-14).
    bool hasStart = false;
    std::uint64_t start[2] = {};
    MonthText month;
    std::int32_t day = 0, hour = 0, minute = 0, second = 0;
    // The bytes from the separator up to the tab that ends the thread column,
    // of a line with no tab before that column; empty when none is known.
    std::string_view ids;
    std::uint32_t pid = 0, tid = 0;
    std::size_t threadAt = 0, threadSize = 0;  // the thread name within `ids`
    // Changes whenever `ids` is set or forgotten.
    std::uint64_t serial = 0;
    // Whether the last line read repeated `ids`, so its thread name is the
    // same text as that of the line `ids` came from.
    bool idsRepeated = false;
};

// Reads one raw line. False when it makes no entry (skipped, or dropped by the
// process filter); `state` takes the line's effects either way.
bool ReadKernelLine(std::string_view raw, KernelLineState& state, KernelLine& out);
// The same for a line's text: the raw line up to its first zero byte (LineText).
// `mayBeUbe` false says the line holds no "--UBE--" (its job holds none).
// `memo`, when given, is kept for the next line, whose bytes must follow in
// the same buffer.
bool ReadKernelText(std::string_view line, KernelLineState& state, KernelLine& out,
                    bool mayBeUbe = true, KernelHeaderMemo* memo = nullptr);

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
