#pragma once
// One JAS log line read into its fields, apart from any document and from the
// lines before it, so lines can be read on several threads. Only the statement
// rules (a statement waiting for its "Param" lines) depend on earlier lines;
// the line keeps what each of their outcomes needs, and filing settles it.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/LogDetail.h"
#include "parse/KernelClassifier.h"

namespace sondar {

struct JasParamState;

struct JasHeader {
    std::int32_t day = 0;
    MonthText month;  // read once here, as the entry and its record both want it
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t millisecond = 0;
    std::string_view level;
    std::string_view user;
    std::string_view component;
    std::string_view message;
};

// False when the line is no JAS line: no token at all, or a second token that
// is no month (stack traces and other continuation lines).
bool ReadJasHeader(std::string_view line, JasHeader& h);

// A hash of the line's level, user and component, which many lines repeat.
std::uint64_t HeaderHash(const JasHeader& h);

// The index and value a "Param" line names; the value is a piece of the line.
struct JasParamView {
    std::int32_t index = 0;
    std::string_view value;
    bool quoted = false;  // a text type: the value is filled in between single quotes
};
// Reads a message already trimmed of trailing spaces and commas.
JasParamView ReadJasParam(std::string_view trimmed);
// The text that replaces the marker: the value, quoted for a text type.
std::string ParamText(const JasParamView& param);
// The message without its trailing spaces and commas.
std::string_view TrimParamMessage(std::string_view message);

// How the line takes part in the statement rules.
enum class JasShape : std::uint8_t {
    Level,      // the level decides the kind; the message is never looked at
    Statement,  // an SQL verb: starts a statement, numbered when it has markers
    Text,       // a statement waiting for "Param" lines decides; else `kind`
};

struct JasLine {
    JasHeader header;
    JasShape shape = JasShape::Text;
    // Level: the kind. Statement: SqlStatement, or Plain with markers. Text:
    // the kind when no statement waits, set by SettleJasStatement.
    Classification kind;
    std::int32_t markers = 0;     // Statement: its "?" markers
    std::size_t messageSize = 0;  // of the message as filed when no statement waits
    bool hasParam = false;        // Text: the message contains "Param"
    std::string_view trimmed;     // hasParam: the message as a waiting statement files it
    JasParamView param;           // hasParam: what it fills in
    std::uint64_t timeOfDay = 0;
    std::int32_t microsecond = 0;
    std::uint64_t headerHash = 0;  // of level, user and component

    // Back to a fresh line's fields, kept in place (a new field is cleared there too).
    void Reset();
};

// False when the line makes no entry of its own (not a JAS line).
bool ReadJasLine(std::string_view raw, JasLine& out);
// The same for the text of a line already cut at its first zero byte
// (LineText). `mayHaveParam` false says the text holds no "Param" at all, so
// the message need not be searched for one.
bool ReadJasLineText(std::string_view text, JasLine& out, bool mayHaveParam = true);
// The classification half of ReadJasLine: sets the header's level and
// message and every field but the rest of the header.
void ReadJasMessage(std::string_view level, std::string_view message, JasLine& out,
                    bool mayHaveParam = true);

// The message as filed when no statement waits: the numbered statement for a
// Statement, else the header's message. `scratch` holds a numbered one.
std::string_view JasMessageText(const JasLine& line, std::string& scratch);

// The statement rules, in file order. True when they decide the line: then
// `kind` is set and `message` is the text to file, which is `own` (the
// numbered statement), the trimmed "Param" line or the completed statement (a
// view of `state`, valid until it changes). False when the line's own
// classification (a Text line is classified then) and message hold.
bool SettleJasStatement(JasLine& line, std::string_view own, JasParamState& state, EntryKind& kind,
                        std::string_view& message);

}  // namespace sondar
