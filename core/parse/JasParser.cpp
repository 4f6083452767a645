/*
 * Turns JAS lines into model entries and files them under their users. ParseJasLine reads a line,
 * lets SettleJasStatement hold or complete a statement, builds the entry and its extra record,
 * files it under the user and then dispatches it. A user's statement or object call stays pending
 * until that user's next entry, whose time gives its duration. Lines must come in file order, as
 * the waiting statement and the pending entries both depend on what came before.
 */
#include "parse/JasParser.h"

#include <memory>

#include "model/LogLoad.h"
#include "model/Process.h"
#include "parse/JasLine.h"

namespace sondar {
namespace {

constexpr std::string_view kSystemLevel = "SYSTEM LEVEL";

// Seconds from an entry to the user's next one; 0 from an entry without a time.
float SecondsUntil(const CLogDetail& from, const CLogDetail& to) {
    if (from.m_timeOfDay == 0) return 0.0f;
    return MicrosToSeconds(ElapsedMicros(from.m_timeOfDay, to.m_timeOfDay));
}

}  // namespace

Classification ClassifyJasMessage(std::string_view level, std::string& message,
                                  JasParamState& state) {
    JasLine line;
    ReadJasMessage(level, message, line);
    // Has to outlive `own` and `text`, which may be views of it.
    std::string scratch;
    const std::string_view own = JasMessageText(line, scratch);
    EntryKind kind;
    std::string_view text;
    if (!SettleJasStatement(line, own, state, kind, text)) return line.kind;
    message = std::string(text);  // a copy: the text may be a piece of the message
    Classification c;
    c.kind = kind;
    return c;
}

JasParam ParseJasParam(std::string& message) {
    // The trimmed text is a prefix of the message, so its length is where to cut.
    message.erase(TrimParamMessage(message).size());
    const JasParamView view = ReadJasParam(message);
    JasParam param;
    param.index = view.index;
    param.value = ParamText(view);
    return param;
}

void AddJasUserEntry(LogLoad& load, CLogDetail* entry) {
    CLogModel& model = load.Model();
    if (entry->JasUser().empty()) {
        // Extra records are shared between entries: change a copy and intern that, not the record
        // in place.
        CLogExtra extra = entry->Extra();
        extra.m_jasUser = model.Pool().Intern(kSystemLevel);
        entry->m_extra = model.Extras().Intern(extra);
    }
    FileUnderJasUser(load.Settings(), load.FindOrCreateUser(entry->JasUser()), entry,
                     entry->m_kind);
}

void FileUnderJasUser(const AnalysisSettings& settings, CJASUser& user, CLogDetail* entry,
                      EntryKind kind) {
    // Both pending entries are settled before the switch, because this entry may become the next
    // pending one; settled afterwards, it would be timed against itself.
    if (CLogDetail* call = user.m_pendingCall) {
        user.m_bsfnAnalysis.CloseObjectCall(call, entry);
        call->m_duration = SecondsUntil(*call, *entry);
        user.m_pendingCall = nullptr;
    }
    if (CLogDetail* sql = user.m_pendingSql) {
        sql->m_duration = SecondsUntil(*sql, *entry);
        if (sql->m_duration > settings.m_threshold) {
            user.m_sqlAnalysis.m_longStatements.push_front(sql);
        }
        user.m_pendingSql = nullptr;
    }
    switch (kind) {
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
    // The size before the push is the index the entry is about to get, so these two lines must
    // keep their order.
    entry->m_position = static_cast<std::uint32_t>(user.m_entries.size());
    user.m_entries.push_back(entry);
}

void InternJasHeader(CLogModel& model, const JasHeader& h, CLogExtra& extra,
                     const CLogExtra*& plain) {
    // Sets just these three fields. Pass a fresh `extra`, or whatever else it holds ends up in
    // `plain` too.
    extra.m_jasLevel = model.Pool().Intern(h.level);
    extra.m_jasUser = model.Pool().Intern(h.user.empty() ? kSystemLevel : h.user);
    extra.m_jasComponent = model.Pool().Intern(h.component);
    plain = model.Extras().Intern(extra);
}

const CLogExtra* JasLineExtra(CLogModel& model, const CLogExtra& header, const JasLine& line,
                              std::string_view eventText, std::string_view sqlTable) {
    // Works on a copy, so the caller's header stays free of this line's texts and times.
    CLogExtra extra = header;
    extra.m_eventText = model.Pool().Intern(eventText);
    extra.m_sqlTable = model.Pool().Intern(sqlTable);
    const JasHeader& h = line.header;
    SetTimeFields(extra, h.hour, h.minute, h.second, line.microsecond);
    SetDateFields(extra, h.month, h.day);
    return model.Extras().Intern(extra);
}

void FillJasEntry(CLogDetail& e, const JasLine& line) {
    e.m_kind = line.kind.kind;
    e.m_returnValue = static_cast<std::uint8_t>(line.kind.returnValue);
    e.SetDate(line.header.month, line.header.day);
    e.m_timeOfDay = line.timeOfDay;
}

void ParseJasLine(LogLoad& load, std::string_view raw) {
    // One line and one buffer for every line, as classification may rewrite the message.
    thread_local JasLine line;
    thread_local std::string scratch;
    if (!ReadJasLine(raw, line)) return;
    const std::string_view own = JasMessageText(line, scratch);
    EntryKind kind;
    std::string_view message = own;
    // Settled before the filter test: the statement state must follow every line.
    if (SettleJasStatement(line, own, load.m_jasParams, kind, message)) {
        // For a statement with two markers, the statement line is filed as Plain with ?1 and ?2,
        // the first "Param" line as Plain, and the second as SqlStatement carrying the completed
        // text. The line's own event text and return value are dropped.
        line.kind = Classification{};
        line.kind.kind = kind;
    }
    CLogModel& model = load.Model();
    // With a process filter set, JAS lines make no entries.
    if (model.m_pidFilter != 0) return;

    CLogDetail* e = model.m_entries.Append();
    FillJasEntry(*e, line);
    e->m_message = model.Texts().Store(message);
    std::string_view table;
    if (e->m_kind == EntryKind::SqlStatement) {
        const SqlParts parts = SplitSqlStatement(e->m_message.view());
        e->m_sqlVerb = parts.verb;
        table = parts.table;
    }
    CLogExtra header;
    const CLogExtra* plain;
    InternJasHeader(model, line.header, header, plain);
    const JasHeader& h = line.header;
    // The header's shared record will do when there is no event text or table and the entry's own
    // time and date fields can hold the line's values; otherwise the line needs a record that
    // carries them.
    const bool onlyHeader = line.kind.eventText.empty() && table.empty() &&
                            TimeFieldsFit(h.hour, h.minute, h.second, line.microsecond) &&
                            DateFits(h.month, h.day);
    e->m_extra = onlyHeader ? plain : JasLineExtra(model, header, line, line.kind.eventText, table);
    // Looks up by the interned name, which is already "SYSTEM LEVEL" for a line without a user.
    FileUnderJasUser(load.Settings(), load.FindOrCreateUser(header.m_jasUser), e, e->m_kind);
    // Comes last, when the entry has its text, extra record, owner and position.
    DispatchEntry(load, e);
}

}  // namespace sondar
