// Kernel debug log lines: the header (date, time, separator, ids, thread
// column) and the message at the position format detection found.

#include <algorithm>
#include <cstring>

#include "model/LogLoad.h"
#include "parse/KernelLine.h"
#include "platform/LineReader.h"
#include "text/Scan.h"
#include "text/Search.h"

namespace sondar {
namespace {

constexpr std::string_view kBlanks = " \t";

bool ScanChar(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

// "%d:%d:%d.%d", else "%d:%d:%d" with fraction 0.
bool ReadTime(std::string_view t, KernelLine& h) {
    std::size_t pos = 0;
    if (!ScanInt(t, pos, h.hour) || !ScanChar(t, pos, ':') || !ScanInt(t, pos, h.minute) ||
        !ScanChar(t, pos, ':') || !ScanInt(t, pos, h.second)) {
        return false;
    }
    h.microsecond = 0;
    std::int32_t fraction = 0;
    if (ScanChar(t, pos, '.') && ScanInt(t, pos, fraction)) h.microsecond = fraction;
    return true;
}

// "%d/%d"; a part that does not match stays 0.
void ReadIds(std::string_view t, KernelLine& h) {
    std::size_t pos = 0;
    std::int32_t v = 0;
    if (!ScanInt(t, pos, v)) return;
    h.pid = static_cast<std::uint32_t>(v);
    if (ScanChar(t, pos, '/') && ScanInt(t, pos, v)) h.tid = static_cast<std::uint32_t>(v);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
std::uint64_t Word(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Nearly every line starts "Mmm DD HH:MM:SS" with a fraction of up to nine
// digits or none, each followed by one blank: those three tokens are read at
// their places, as the tokenizer would read them. The position after the
// blank that ends the time, or 0 when the line starts otherwise. A start the
// memo holds is taken from it.
std::size_t ReadUsualStart(std::string_view line, KernelLine& h, KernelHeaderMemo* memo) {
    constexpr std::size_t kTimeEnd = 15;  // "Mmm DD HH:MM:SS"
    if (line.size() <= kTimeEnd) return 0;
    const char* p = line.data();
    const std::uint64_t start[2] = {Word(p), Word(p + 7)};
    MonthText month;
    std::int32_t day = 0, hour = 0, minute = 0, second = 0;
    if (memo != nullptr && memo->hasStart && start[0] == memo->start[0] &&
        start[1] == memo->start[1]) {
        month = memo->month;
        day = memo->day;
        hour = memo->hour;
        minute = memo->minute;
        second = memo->second;
    } else {
        if (IsBlank(p[0]) || IsBlank(p[1]) || IsBlank(p[2]) || !IsBlank(p[3]) || !IsDigit(p[4]) ||
            !IsDigit(p[5]) || !IsBlank(p[6]) || !IsDigit(p[7]) || !IsDigit(p[8]) || p[9] != ':' ||
            !IsDigit(p[10]) || !IsDigit(p[11]) || p[12] != ':' || !IsDigit(p[13]) ||
            !IsDigit(p[14])) {
            return 0;
        }
        month = MonthText::FromWord(line.substr(0, 3));
        day = TwoDigits(p + 4);
        hour = TwoDigits(p + 7);
        minute = TwoDigits(p + 10);
        second = TwoDigits(p + 13);
        if (memo != nullptr) {
            memo->hasStart = true;
            memo->start[0] = start[0];
            memo->start[1] = start[1];
            memo->month = month;
            memo->day = day;
            memo->hour = hour;
            memo->minute = minute;
            memo->second = second;
        }
    }
    std::size_t end = kTimeEnd;
    std::int32_t fraction = 0;
    if (p[end] == '.') {
        const std::size_t digits = ++end;
        while (end < line.size() && end - digits < 9 && IsDigit(p[end]))
            fraction = fraction * 10 + (p[end++] - '0');
        if (end == digits) return 0;  // no digit: the tokenizer's way, as after a tenth one
    }
    if (end >= line.size() || !IsBlank(p[end])) return 0;
    h.month = month;
    h.day = day;
    h.hour = hour;
    h.minute = minute;
    h.second = second;
    h.microsecond = fraction;
    return end + 1;
}

// One to nine digits at `pos`: the position after them, or 0.
std::size_t ReadDigits(std::string_view line, std::size_t pos, std::uint32_t& value) {
    const std::size_t start = pos;
    value = 0;
    while (pos < line.size() && pos - start < 9 && IsDigit(line[pos]))
        value = value * 10 + static_cast<std::uint32_t>(line[pos++] - '0');
    return pos == start || (pos < line.size() && IsDigit(line[pos])) ? 0 : pos;
}

// After the usual start, the usual "- " or "** " and "pid/tid" with a blank
// after it, read as the tokenizer would. The position after that blank, or 0.
std::size_t ReadUsualIds(std::string_view line, std::size_t pos, KernelLine& h,
                         std::uint32_t& style) {
    const std::string_view rest = line.substr(pos);
    if (rest.starts_with("- ") || rest.starts_with("-\t")) {
        style = 1;
        pos += 2;
    } else if (rest.starts_with("** ") || rest.starts_with("**\t")) {
        style = 0;
        pos += 3;
    } else {
        return 0;
    }
    std::uint32_t pid = 0;
    std::uint32_t tid = 0;
    pos = ReadDigits(line, pos, pid);
    if (pos == 0 || pos >= line.size() || line[pos] != '/') return 0;
    pos = ReadDigits(line, pos + 1, tid);
    if (pos == 0 || pos >= line.size() || !IsBlank(line[pos])) return 0;
    h.pid = pid;
    h.tid = tid;
    return pos + 1;
}

constexpr std::size_t kTabUnknown = std::string_view::npos;

// The thread column after the usual "- pid/tid ": up to the next tab, the
// tokenizer's way. Where no tab came before, the line's first tab is known
// from it (the line's size when there is none). True when the column started
// at `ids` and a tab ended it.
bool ReadUsualThread(std::string_view line, std::size_t ids, bool tabBefore, KernelLine& h,
                     std::size_t& firstTab) {
    TokenCursor tokens(line, ids);
    std::string_view token;
    const bool any = tokens.Next<'\t'>(token);
    if (any) h.threadName = token;
    const bool plain = any && token.data() == line.data() + ids;
    if (tabBefore) return false;
    if (!plain) {
        firstTab = std::min(ids, line.size());  // tabs alone, or one before the column
        return false;
    }
    firstTab = static_cast<std::size_t>(token.data() + token.size() - line.data());
    return firstTab < line.size();
}

// Whether `line` holds the bytes of `known` at `pos`, a word at a time: the
// texts are a few dozen bytes, and a call to memcmp would cost more.
bool HoldsAt(std::string_view line, std::size_t pos, std::string_view known) {
    const std::size_t n = known.size();
    if (line.size() - pos < n) return false;
    const char* a = line.data() + pos;
    const char* b = known.data();
    if (n < 8) return std::memcmp(a, b, n) == 0;
    std::size_t i = 0;
    for (; i + 8 < n; i += 8) {
        if (Word(a + i) != Word(b + i)) return false;
    }
    return Word(a + n - 8) == Word(b + n - 8);
}

// The usual "- pid/tid thread<tab>" after the time at `usual`, when the memo
// holds it: read as the first line that held it was.
bool RepeatsIds(std::string_view line, std::size_t usual, const KernelHeaderMemo& memo,
                KernelLine& h, std::size_t& firstTab) {
    if (memo.ids.empty() || line[3] == '\t' || line[6] == '\t' || line[usual - 1] == '\t' ||
        !HoldsAt(line, usual, memo.ids)) {
        return false;
    }
    h.pid = memo.pid;
    h.tid = memo.tid;
    h.threadName = line.substr(usual + memo.threadAt, memo.threadSize);
    firstTab = usual + memo.ids.size() - 1;
    return true;
}

// False when the line is skipped (no token, or the third token is no time).
// `firstTab` becomes the position of the line's first tab where the header
// tells it, and stays kTabUnknown otherwise.
bool ReadHeader(KernelLineState& state, std::string_view line, KernelLine& h, std::size_t& firstTab,
                KernelHeaderMemo* memo) {
    std::size_t usual = ReadUsualStart(line, h, memo);
    if (memo != nullptr) {
        if (usual != 0 && RepeatsIds(line, usual, *memo, h, firstTab)) {
            state.headerStyle = 1;
            memo->idsRepeated = true;
            return true;
        }
        memo->idsRepeated = false;
        memo->ids = {};
        ++memo->serial;
    }
    int counter = usual != 0 ? 3 : 0;
    bool tabOnly = false;
    if (usual != 0) {
        std::uint32_t style = 0;
        if (const std::size_t ids = ReadUsualIds(line, usual, h, style); ids != 0) {
            state.headerStyle = style;
            if (style == 0) return true;
            // The usual start's blanks are its only places for a tab.
            const bool tabBefore = line[3] == '\t' || line[6] == '\t' || line[usual - 1] == '\t' ||
                                   line[usual + 1] == '\t' || line[ids - 1] == '\t';
            if (ReadUsualThread(line, ids, tabBefore, h, firstTab) && memo != nullptr) {
                memo->ids = line.substr(usual, firstTab + 1 - usual);
                memo->pid = h.pid;
                memo->tid = h.tid;
                memo->threadAt = ids - usual;
                memo->threadSize = h.threadName.size();
            }
            return true;
        }
    }
    // Space and tab separate the header's tokens; the thread column ends at a tab alone.
    TokenCursor tokens(line, usual);
    std::string_view token;
    bool any = usual != 0;
    while (tabOnly ? tokens.Next<'\t'>(token) : tokens.Next<' ', '\t'>(token)) {
        any = true;
        switch (++counter) {
            case 1:
                h.month = MonthText::FromWord(token);
                break;
            case 2:
                h.day = LeadingInt(token);
                break;
            case 3:
                if (!ReadTime(token, h)) return false;
                break;
            case 4:
                if (token == "**") {
                    state.headerStyle = 0;
                } else if (token == "-") {
                    state.headerStyle = 1;
                } else {
                    counter = 3;  // not yet the separator: test the next token again
                }
                break;
            case 5:
                ReadIds(token, h);
                if (state.headerStyle == 0) return true;
                tabOnly = true;  // the thread column may hold spaces
                break;
            default:
                h.threadName = token;
                return true;
        }
    }
    return any;
}

// `firstTab` as ReadHeader leaves it.
std::string_view ReadMessage(KernelLineState& state, std::string_view line, std::size_t firstTab) {
    std::string_view msg;
    if (state.tabCount > 0) {
        std::size_t p = 0;
        for (std::int32_t i = 0; i < state.tabCount; ++i) {
            const auto tab = p == 0 && firstTab != kTabUnknown
                                 ? (firstTab < line.size() ? firstTab : std::string_view::npos)
                                 : line.find('\t', p);
            p = tab == std::string_view::npos ? 0 : tab + 1;
        }
        if (p >= 1) {
            if (line.substr(p, 3) == " - ") {
                p += 3;
                state.messageColumn = static_cast<std::int32_t>(p);
            }
            msg = line.substr(p);
        }
    }
    if (state.messageColumn > 0) {
        const auto column = static_cast<std::size_t>(state.messageColumn);
        msg = column < line.size() ? line.substr(column) : std::string_view{};
    }
    return Trim(msg, kBlanks, " ");
}

}  // namespace

bool KernelLineIsEntry(std::string_view line, KernelLineState& state, KernelLine& scratch) {
    scratch.Reset();
    std::size_t firstTab = kTabUnknown;
    if (!ReadHeader(state, line, scratch, firstTab, nullptr)) return false;
    if (state.pidFilter == 0) return true;
    // A UBE line belongs to process 0, whatever its header says.
    return (Contains(line, kUbeMark, 2) ? 0 : scratch.pid) == state.pidFilter;
}

bool ReadKernelLine(std::string_view raw, KernelLineState& state, KernelLine& out) {
    return ReadKernelText(LineText(raw), state, out);
}

bool ReadKernelText(std::string_view line, KernelLineState& state, KernelLine& out, bool mayBeUbe,
                    KernelHeaderMemo* memo) {
    out.Reset();
    std::size_t firstTab = kTabUnknown;
    if (!ReadHeader(state, line, out, firstTab, memo)) return false;
    out.message = ReadMessage(state, line, firstTab);
    if (mayBeUbe && Contains(line, kUbeMark, 2)) {
        state.hasUbe = true;
        out.isUbe = true;
        out.message = line;
        if (line.size() > 8 && line[8] >= '0' && line[8] <= '9') {
            out.ubeLevel = static_cast<std::int8_t>(line[8] - '0');
        }
        out.pid = out.tid = 0;
    }
    out.kind = ClassifyKernelMessage(out.message);
    if (state.pidFilter != 0 && out.pid != state.pidFilter) return false;
    if (out.kind.kind == EntryKind::SqlStatement) out.sql = SplitSqlStatement(out.message);
    return true;
}

void FillEntry(CLogDetail& e, const KernelLine& line) {
    e.m_kind = line.kind.kind;
    e.m_returnValue = static_cast<std::uint8_t>(line.kind.returnValue);
    e.SetDate(line.month, line.day);
    e.m_timeOfDay = TimeOfDay(line.hour, line.minute, line.second, line.microsecond);
    e.m_pid = line.pid;
    e.m_tid = line.tid;
    e.m_isUbe = line.isUbe;
    e.m_ubeLevel = line.ubeLevel;
    // The statement's verb was read with the line, as ParseSqlStatement reads it.
    e.m_sqlVerb = line.sql.verb;
}

CLogExtra KernelExtra(const KernelLine& line, Text eventText, Text sqlTable) {
    CLogExtra extra;
    extra.m_eventText = eventText;
    extra.m_sqlTable = sqlTable;
    SetTimeFields(extra, line.hour, line.minute, line.second, line.microsecond);
    SetDateFields(extra, line.month, line.day);
    return extra;
}

void StoreKernelLine(LogLoad& load, const KernelLine& line) {
    CLogModel& model = load.Model();
    CLogDetail* e = model.m_entries.Append();
    FillEntry(*e, line);
    e->m_threadName = model.Pool().Intern(line.threadName);
    e->m_message = model.Texts().Store(line.message);
    TextPool& pool = model.Pool();
    e->m_extra = model.Extras().Intern(
        KernelExtra(line, pool.Intern(line.kind.eventText), pool.Intern(line.sql.table)));
    DispatchEntry(load, e);
}

KernelLineState KernelStateOf(const CLogModel& model) {
    return {model.m_tabCount, model.m_messageColumn, model.m_pidFilter, model.m_headerStyle,
            model.m_hasUbe};
}

void ApplyKernelState(CLogModel& model, const KernelLineState& state) {
    model.m_messageColumn = state.messageColumn;
    model.m_headerStyle = state.headerStyle;
    model.m_hasUbe = state.hasUbe;
}

void ParseKernelLine(LogLoad& load, std::string_view raw) {
    KernelLineState state = KernelStateOf(load.Model());
    KernelLine line;
    const bool keep = ReadKernelLine(raw, state, line);
    ApplyKernelState(load.Model(), state);
    if (keep) StoreKernelLine(load, line);
}

}  // namespace sondar
