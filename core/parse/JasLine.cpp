#include "parse/JasLine.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "parse/JasParser.h"
#include "parse/WordRules.h"
#include "platform/LineReader.h"
#include "text/Hash.h"
#include "text/Scan.h"
#include "text/Search.h"

namespace sondar {
namespace {

constexpr std::string_view kSpace = " ";
constexpr std::string_view kBlanks = " \t";
constexpr std::size_t npos = std::string_view::npos;

// "%d:%d:%d,%d"; the fields after the first one that does not match stay 0.
void ReadTime(std::string_view token, JasHeader& h) {
    std::size_t pos = 0;
    std::int32_t* const fields[] = {&h.hour, &h.minute, &h.second, &h.millisecond};
    constexpr char kAfter[] = {':', ':', ','};
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= token.size() || token[pos] != kAfter[i - 1]) return;
            ++pos;
        }
        if (!ScanInt(token, pos, *fields[i])) return;
    }
}

// The length of a statement once its `markers` markers are numbered ?1, ?2, ...
std::size_t NumberedSize(std::size_t size, std::int32_t markers) {
    std::size_t digits = 0;
    for (std::int32_t width = 1, from = 1; from <= markers; ++width, from *= 10) {
        const std::int32_t to = from > markers / 10 ? markers : from * 10 - 1;
        digits += static_cast<std::size_t>(to - from + 1) * static_cast<std::size_t>(width);
    }
    return size + digits;
}

Classification Kind(EntryKind kind) {
    Classification c;
    c.kind = kind;
    return c;
}

// The rules that follow the statement rules, for a message no statement waits on.
Classification ClassifyJasText(std::string_view message) {
    const std::string_view first = FirstWord(message);
    if (first == "Calling") {
        const bool plain =
            message == "Calling legacy API" || Contains(message, "Calling server component");
        return Kind(plain ? EntryKind::Plain : EntryKind::BsfnCall);
    }
    if (Classification c; ClassifyByFirstWord(first, message, c)) return c;
    // Each looked for by its rarest character. Most messages have no colon at
    // all: one search for it spares the three phrases that end in one.
    const bool colon = message.find(':') != npos;
    if (colon && Contains(message, "Event Starts :", 13)) return Kind(EntryKind::ErEventBegin);
    if (colon && Contains(message, "Event Ends:", 10)) return Kind(EntryKind::ErEventEnd);
    if (Contains(message, "at ER Line", 6)) return Kind(EntryKind::JasErLine);
    if (colon && Contains(message, "Object Called:", 13)) return Kind(EntryKind::JasObjectCall);
    if (first == "RT:") return ClassifyEventRule(message);
    return Kind(IsCacheMessage(message) ? EntryKind::CacheOperation : EntryKind::Plain);
}

}  // namespace

std::uint64_t HeaderHash(const JasHeader& h) {
    // Each text's hash takes in its length, so "ab","c" and "a","bc" differ.
    constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ULL;
    std::uint64_t x = HashText(h.level);
    x = (x * kOdd) ^ HashText(h.user);
    return (x * kOdd) ^ HashText(h.component);
}

namespace {

// True when the line starts as nearly every line does, "DD Mon YYYY
// HH:MM:SS,mmm " with each field at its own place, so the tokens that
// ReadJasHeader cuts are read where they stand.
bool HasUsualStart(std::string_view line) {
    if (line.size() < 25) return false;
    const char* p = line.data();
    constexpr std::uint8_t kDigits[] = {0, 1, 7, 8, 9, 10, 12, 13, 15, 16, 18, 19, 21, 22, 23};
    for (const std::uint8_t i : kDigits) {
        if (!IsDigit(p[i])) return false;
    }
    for (std::size_t i = 3; i < 6; ++i) {
        if (p[i] == ' ' || p[i] == '\t') return false;
    }
    return p[2] == ' ' && p[6] == ' ' && p[11] == ' ' && p[14] == ':' && p[17] == ':' &&
           p[20] == ',' && p[24] == ' ';
}

}  // namespace

bool ReadJasHeader(std::string_view line, JasHeader& h) {
    TokenCursor cursor(line);
    std::string_view token;
    if (HasUsualStart(line)) {
        const char* p = line.data();
        h.day = TwoDigits(p);
        h.month = MonthText::FromWord(line.substr(3, 3));
        if (h.month.Small() == 0) return false;
        h.hour = TwoDigits(p + 12);
        h.minute = TwoDigits(p + 15);
        h.second = TwoDigits(p + 18);
        h.millisecond = TwoDigits(p + 21) * 10 + (p[23] - '0');
        cursor = TokenCursor(line, 25);
    } else {
        // The day is a short token: the separator given twice takes the plain
        // loop, not the search for a long column's end.
        if (!cursor.Next<' ', ' '>(token)) return false;
        h.day = LeadingInt(token);
        if (!cursor.Next<' ', '\t'>(token)) return true;
        // No piece of the month string gives no month: the line is none of ours.
        h.month = MonthText::FromWord(token);
        if (h.month.Small() == 0) return false;
        if (!cursor.Next<' ', '\t'>(token)) return true;  // the year is not kept
        if (!cursor.Next<' ', '\t'>(token)) return true;
        ReadTime(token, h);
    }
    if (!cursor.Next<'[', ']'>(token)) return true;
    h.level = Trim(token, kSpace, kSpace);
    // Every token before the one that begins with "-" may be the user; the last one is.
    while (cursor.Next<' ', '\t'>(token)) {
        if (token.front() != '-') {
            h.user = token;
            continue;
        }
        if (cursor.Next<'[', ']'>(token)) {
            h.component = token;
            h.message = Trim(cursor.Rest(), kBlanks, kSpace);
        }
        break;
    }
    return true;
}

std::string_view TrimParamMessage(std::string_view message) {
    const std::size_t last = message.find_last_not_of(" ,");
    return last == npos ? std::string_view{} : message.substr(0, last + 1);
}

namespace {

// Fills the fields in place: a view handed back through memory is read back
// in wider pieces than it was written, which stalls the reader.
void FillJasParam(std::string_view text, JasParamView& param) {
    param.index = 0;
    param.value = {};
    param.quoted = false;
    const std::size_t dot = text.rfind('.');
    if (dot == npos) return;
    const std::string_view type = text.substr(dot + 1);
    if (const std::size_t colon = text.find(':'); colon != npos) {
        if (colon > 5) param.index = LeadingInt(text.substr(5, colon - 5));
        const std::size_t types = text.find("_Types.");
        if (types != npos && types > colon + 2) {
            param.value = text.substr(colon + 2, types - colon - 2);
        }
    }
    param.quoted = type == "VARCHAR" || type == "LONGVARCHAR";
}

}  // namespace

JasParamView ReadJasParam(std::string_view text) {
    JasParamView param;
    FillJasParam(text, param);
    return param;
}

std::string ParamText(const JasParamView& param) {
    std::string text;
    text.reserve(param.value.size() + 2);
    if (param.quoted) text += '\'';
    text.append(param.value.data(), param.value.size());
    if (param.quoted) text += '\'';
    return text;
}

void ReadJasMessage(std::string_view level, std::string_view message, JasLine& out,
                    bool mayHaveParam) {
    out.header.level = level;
    out.header.message = message;
    out.messageSize = message.size();
    if (level == "MANDATORY" || level == "WARN" || level == "SEVERE") {
        out.shape = JasShape::Level;
        out.kind = Kind(level == "MANDATORY" ? EntryKind::JasMandatory
                        : level == "WARN"    ? EntryKind::JasWarning
                                             : EntryKind::JasSevere);
        return;
    }
    if (IsSqlVerb(FirstWord(message))) {
        out.shape = JasShape::Statement;
        out.markers = static_cast<std::int32_t>(std::count(message.begin(), message.end(), '?'));
        out.kind = Kind(out.markers == 0 ? EntryKind::SqlStatement : EntryKind::Plain);
        out.messageSize = NumberedSize(message.size(), out.markers);
        return;
    }
    out.shape = JasShape::Text;
    out.hasParam = mayHaveParam && Contains(message, "Param");
    if (out.hasParam) {
        out.trimmed = TrimParamMessage(message);
        FillJasParam(out.trimmed, out.param);
    }
}

void JasLine::Reset() {
    // Field by field: a whole new line is cleared by a string instruction
    // whose start-up costs more than the rest of the line's reading.
    header.day = 0;
    header.month = MonthText();
    header.hour = 0;
    header.minute = 0;
    header.second = 0;
    header.millisecond = 0;
    header.level = {};
    header.user = {};
    header.component = {};
    header.message = {};
    shape = JasShape::Text;
    kind.kind = EntryKind::Plain;
    kind.returnValue = 0;
    kind.eventText.clear();
    markers = 0;
    messageSize = 0;
    hasParam = false;
    trimmed = {};
    param.index = 0;
    param.value = {};
    param.quoted = false;
    timeOfDay = 0;
    microsecond = 0;
    headerHash = 0;
}

bool ReadJasLine(std::string_view raw, JasLine& out) {
    return ReadJasLineText(LineText(raw), out);
}

bool ReadJasLineText(std::string_view text, JasLine& out, bool mayHaveParam) {
    out.Reset();
    if (!ReadJasHeader(text, out.header)) return false;
    const JasHeader& h = out.header;
    ReadJasMessage(h.level, h.message, out, mayHaveParam);
    // Modular, as the millisecond field of a damaged line may be anything.
    out.microsecond = static_cast<std::int32_t>(static_cast<std::uint32_t>(h.millisecond) * 1000u);
    out.timeOfDay = TimeOfDay(h.hour, h.minute, h.second, out.microsecond);
    out.headerHash = HeaderHash(h);
    return true;
}

std::string_view JasMessageText(const JasLine& line, std::string& scratch) {
    const std::string_view message = line.header.message;
    if (line.shape != JasShape::Statement || line.markers == 0) return message;
    // Numbers the "?" markers (?1, ?2, ...) so each "Param" line can find its own.
    scratch.clear();
    scratch.reserve(line.messageSize);
    std::int32_t count = 0;
    char digits[16];
    for (std::size_t from = 0;;) {
        const std::size_t at = message.find('?', from);
        if (at == npos) {
            scratch.append(message.substr(from));
            break;
        }
        scratch.append(message.substr(from, at + 1 - from));
        const char* end = std::to_chars(digits, std::end(digits), ++count).ptr;
        scratch.append(digits, static_cast<std::size_t>(end - digits));
        from = at + 1;
    }
    return scratch;
}

bool SettleJasStatement(JasLine& line, std::string_view own, JasParamState& state, EntryKind& kind,
                        std::string_view& message) {
    if (line.shape == JasShape::Statement) {
        // A statement with markers waits for its "Param" lines; the last one carries it.
        state.pendingJasParams = line.markers;
        state.pendingJasSql.assign(own);
        kind = line.kind.kind;
        message = own;
        return true;
    }
    if (line.shape == JasShape::Level) return false;
    if (state.pendingJasParams <= 0) {
        // Classified only now: most lines a statement waits on never need it.
        line.kind = ClassifyJasText(line.header.message);
        return false;
    }
    message = own;
    if (line.hasParam) {
        message = line.trimmed;
        const JasParamView& p = line.param;
        char buffer[16] = {'?'};
        const char* end = std::to_chars(buffer + 1, std::end(buffer), p.index).ptr;
        const std::string_view label(buffer, static_cast<std::size_t>(end - buffer));
        if (const std::size_t at = state.pendingJasSql.find(label); at != npos) {
            state.pendingJasSql.replace(at, label.size(), ParamText(p));
        }
        --state.pendingJasParams;
    }
    if (state.pendingJasParams > 0) {
        kind = EntryKind::Plain;
        return true;
    }
    kind = EntryKind::SqlStatement;
    message = state.pendingJasSql;
    return true;
}

}  // namespace sondar
