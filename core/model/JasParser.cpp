#include "model/JasParser.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "model/LineReader.h"
#include "model/LogLoad.h"
#include "model/Process.h"
#include "text/Scan.h"
#include "text/Search.h"

namespace sondar {
namespace {

constexpr std::string_view kSystemLevel = "SYSTEM LEVEL";
constexpr std::string_view kSpace = " ";
constexpr std::string_view kBlanks = " \t";
constexpr std::size_t npos = std::string_view::npos;

struct JasHeader {
    std::int32_t day = 0;
    std::string_view month;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t millisecond = 0;
    std::string_view level;
    std::string_view user;
    std::string_view component;
    std::string_view message;
};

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

// False when the line is no JAS line: no token at all, or a second token that
// is no month (stack traces and other continuation lines).
bool ReadJasHeader(std::string_view line, JasHeader& h) {
    TokenCursor cursor(line);
    std::string_view token;
    if (!cursor.Next<' '>(token)) return false;
    h.day = LeadingInt(token);
    if (!cursor.Next<' ', '\t'>(token)) return true;
    if (!MonthText::IsMonthWord(token)) return false;
    h.month = token;
    if (!cursor.Next<' ', '\t'>(token)) return true;  // the year is not kept
    if (!cursor.Next<' ', '\t'>(token)) return true;
    ReadTime(token, h);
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

// Numbers the "?" markers (?1, ?2, ...) so each "Param" line can find its own.
std::int32_t NumberMarkers(std::string& statement) {
    std::int32_t count = 0;
    for (std::size_t at = statement.find('?'); at != npos; at = statement.find('?', at + 2)) {
        statement.replace(at, 1, "?" + std::to_string(++count));
    }
    return count;
}

// Fills the marker named by one "Param" line into the pending statement.
void FillParam(std::string& message, JasParamState& state) {
    const JasParam param = ParseJasParam(message);
    const std::string label = "?" + std::to_string(param.index);
    if (const std::size_t at = state.pendingJasSql.find(label); at != npos) {
        state.pendingJasSql.replace(at, label.size(), param.value);
    }
    --state.pendingJasParams;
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
    if (Contains(message, "Event Starts :")) return Kind(EntryKind::ErEventBegin);
    if (Contains(message, "Event Ends:")) return Kind(EntryKind::ErEventEnd);
    if (Contains(message, "at ER Line")) return Kind(EntryKind::JasErLine);
    if (Contains(message, "Object Called:")) return Kind(EntryKind::JasObjectCall);
    if (first == "RT:") return ClassifyEventRule(message);
    const bool cache = IsCacheMessage(message);
    return Kind(cache ? EntryKind::CacheOperation : EntryKind::Plain);
}

// Seconds from an entry to the user's next one; 0 from an entry without a time.
float SecondsUntil(const CLogDetail& from, const CLogDetail& to) {
    if (from.m_timeOfDay == 0) return 0.0f;
    return MicrosToSeconds(ElapsedMicros(from.m_timeOfDay, to.m_timeOfDay));
}

}  // namespace

Classification ClassifyJasMessage(std::string_view level, std::string& message,
                                  JasParamState& state) {
    if (level == "MANDATORY") return Kind(EntryKind::JasMandatory);
    if (level == "WARN") return Kind(EntryKind::JasWarning);
    if (level == "SEVERE") return Kind(EntryKind::JasSevere);

    if (IsSqlVerb(FirstWord(message))) {
        // A statement with markers waits for its "Param" lines; the last one carries it.
        state.pendingJasParams = NumberMarkers(message);
        state.pendingJasSql = message;
        return Kind(state.pendingJasParams == 0 ? EntryKind::SqlStatement : EntryKind::Plain);
    }
    if (state.pendingJasParams > 0) {
        if (Contains(message, "Param")) FillParam(message, state);
        if (state.pendingJasParams > 0) return Kind(EntryKind::Plain);
        message = state.pendingJasSql;
        return Kind(EntryKind::SqlStatement);
    }
    return ClassifyJasText(message);
}

JasParam ParseJasParam(std::string& message) {
    message.erase(message.find_last_not_of(" ,") + 1);
    JasParam param;
    const std::size_t dot = message.rfind('.');
    if (dot == std::string::npos) return param;
    const std::string_view text = message;
    const std::string_view type = text.substr(dot + 1);
    if (const std::size_t colon = text.find(':'); colon != npos) {
        if (colon > 5) param.index = LeadingInt(text.substr(5, colon - 5));
        const std::size_t types = text.find("_Types.");
        if (types != npos && types > colon + 2) {
            param.value = text.substr(colon + 2, types - colon - 2);
        }
    }
    if (type == "VARCHAR" || type == "LONGVARCHAR") param.value = "'" + param.value + "'";
    return param;
}

void AddJasUserEntry(LogLoad& load, CLogDetail* entry) {
    CLogModel& model = load.Model();
    if (entry->JasUser().empty()) {
        CLogExtra extra = entry->Extra();
        extra.m_jasUser = model.Pool().Intern(kSystemLevel);
        entry->m_extra = model.Extras().Intern(extra);
    }
    CJASUser& user = load.FindOrCreateUser(entry->JasUser());

    if (CLogDetail* call = user.m_pendingCall) {
        user.m_bsfnAnalysis.CloseObjectCall(call, entry);
        call->m_duration = SecondsUntil(*call, *entry);
        user.m_pendingCall = nullptr;
    }
    if (CLogDetail* sql = user.m_pendingSql) {
        sql->m_duration = SecondsUntil(*sql, *entry);
        if (sql->m_duration > load.Settings().m_threshold) {
            user.m_sqlAnalysis.m_longStatements.push_front(sql);
        }
        user.m_pendingSql = nullptr;
    }
    switch (entry->m_kind) {
        case EntryKind::SqlStatement:
            user.m_sqlAnalysis.AddEntry(entry);
            user.m_pendingSql = entry;
            break;
        case EntryKind::JasObjectCall:
            user.m_bsfnAnalysis.AddObjectCall(entry);
            user.m_pendingCall = entry;
            break;
        case EntryKind::JasWarning:
        case EntryKind::JasSevere:
            user.m_errors.push_front(entry);
            break;
        default:
            break;
    }
    entry->m_owner = user.m_number;
    entry->m_position = static_cast<std::uint32_t>(user.m_entries.size());
    user.m_entries.push_back(entry);
}

void ParseJasLine(LogLoad& load, std::string_view raw) {
    JasHeader h;
    if (!ReadJasHeader(LineText(raw), h)) return;
    // One buffer for every line's message, which classification may rewrite.
    thread_local std::string message;
    message.assign(h.message);
    // Classified before the filter test: the statement state must follow every line.
    const Classification c = ClassifyJasMessage(h.level, message, load.m_jasParams);
    CLogModel& model = load.Model();
    if (model.m_pidFilter != 0) return;

    CLogDetail* e = model.m_entries.Append();
    e->m_kind = c.kind;
    e->m_returnValue = static_cast<std::int8_t>(c.returnValue);
    e->m_message = model.Texts().Store(message);
    e->m_day = h.day;
    e->m_month = MonthText::FromWord(h.month);
    // Modular, as the millisecond field of a damaged line may be anything.
    const auto microsecond =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(h.millisecond) * 1000u);
    e->m_timeOfDay = TimeOfDay(h.hour, h.minute, h.second, microsecond);
    CLogExtra extra;
    extra.m_eventText = model.Pool().Intern(c.eventText);
    extra.m_jasLevel = model.Pool().Intern(h.level);
    extra.m_jasUser = model.Pool().Intern(h.user);
    extra.m_jasComponent = model.Pool().Intern(h.component);
    SetTimeFields(extra, h.hour, h.minute, h.second, microsecond);
    e->m_extra = model.Extras().Intern(extra);

    ParseSqlStatement(model, e);
    AddJasUserEntry(load, e);
    DispatchEntry(load, e);
}

}  // namespace sondar
