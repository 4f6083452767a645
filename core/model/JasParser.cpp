/*
 * Turns read JAS lines into finished entries and files each under its user. ParseJasLine takes one
 * line the whole way, while a threaded load runs FillJasEntry on its reading threads and
 * StoreJasLine afterwards. StoreJasLine settles kind and message, picks the extra record, then
 * hands the entry to FileUnderJasUser and DispatchEntry. It must see lines in file order, because
 * the load's "Param" state and each user's pending statement or call carry over from line to line.
 */
#include "model/JasParser.h"

#include <memory>

#include "model/JasLine.h"
#include "model/LogLoad.h"
#include "model/Process.h"

namespace sondar {
namespace {

constexpr std::string_view kSystemLevel = "SYSTEM LEVEL";

// Seconds from an entry to the user's next one; 0 from an entry without a time.
float SecondsUntil(const CLogDetail& from, const CLogDetail& to) {
    if (from.m_timeOfDay == 0) return 0.0f;
    return MicrosToSeconds(ElapsedMicros(from.m_timeOfDay, to.m_timeOfDay));
}

// The shared extra record of a line whose level, user and component are interned.
const CLogExtra* LineExtra(CLogModel& model, const JasLine& line, const CLogExtra& header,
                           std::string_view eventText, std::string_view sqlTable) {
    CLogExtra extra = header;
    extra.m_eventText = model.Pool().Intern(eventText);
    extra.m_sqlTable = model.Pool().Intern(sqlTable);
    const JasHeader& h = line.header;
    SetTimeFields(extra, h.hour, h.minute, h.second, line.microsecond);
    return model.Extras().Intern(extra);
}

}  // namespace

// The settled text may be a view of the message, so the message is overwritten only after the
// statement rules have run. When they settle nothing, the line's own classification is returned;
// otherwise only the kind is set and the other fields keep their defaults.
Classification ClassifyJasMessage(std::string_view level, std::string& message,
                                  JasParamState& state) {
    JasLine line;
    ReadJasMessage(level, message, line);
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
    // Only the end is trimmed, so the trimmed length is also where to cut. The cut comes before
    // the view is taken from the message.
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
        // Entries share extra records, so the user is set in a copy that is interned again; a
        // change in place would show in every entry holding the same record.
        CLogExtra extra = entry->Extra();
        extra.m_jasUser = model.Pool().Intern(kSystemLevel);
        entry->m_extra = model.Extras().Intern(extra);
    }
    FileUnderJasUser(load.Settings(), load.FindOrCreateUser(entry->JasUser()), entry);
}

// The user's next entry, whatever its kind, ends the pending statement or call. Both are settled
// before the switch, or a statement would be timed against itself, and at most one is pending
// afterwards. A statement at 10.0 s followed by an entry at 12.5 s lasts 2.5 s and, with a
// threshold of 2, joins the long statements; one of exactly 2 s does not.
void FileUnderJasUser(const CSondarSettings& settings, CJASUser& user, CLogDetail* entry) {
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
    // Taken before the push, so m_entries[m_position] is the entry itself.
    entry->m_position = static_cast<std::uint32_t>(user.m_entries.size());
    user.m_entries.push_back(entry);
}

JasHeaderCache::Slot JasHeaderCache::LookUp(LogLoad& load, const JasHeader& h) {
    CLogModel& model = load.Model();
    Slot found;
    found.extra.m_jasLevel = model.Pool().Intern(h.level);
    found.extra.m_jasUser = model.Pool().Intern(h.user.empty() ? kSystemLevel : h.user);
    found.extra.m_jasComponent = model.Pool().Intern(h.component);
    // The slot keeps the user's address, so users must not move while the cache is in use.
    found.user = &load.FindOrCreateUser(found.extra.m_jasUser);
    found.plain = model.Extras().Intern(found.extra);
    return found;
}

const JasHeaderCache::Slot& JasHeaderCache::Find(LogLoad& load, const JasLine& line) {
    const JasHeader& h = line.header;
    Slot& slot = m_slots[line.headerHash];
    // A blank user is compared as SYSTEM LEVEL because LookUp stored it that way; compared as
    // blank, such a line would miss its slot every time.
    if (slot.user == nullptr || slot.extra.m_jasLevel.view() != h.level ||
        slot.extra.m_jasUser.view() != (h.user.empty() ? kSystemLevel : h.user) ||
        slot.extra.m_jasComponent.view() != h.component) {
        // A new header, or (hardly ever) another with the same hash.
        slot = LookUp(load, h);
    }
    return slot;
}

void StoreJasLine(LogLoad& load, JasHeaderCache* headers, const JasLine& line, CLogDetail* e) {
    CLogModel& model = load.Model();
    // The line's own message is stored already, unless a "Param" line may file another.
    const std::string_view own = line.hasParam ? line.header.message : e->m_message.view();
    EntryKind kind;
    std::string_view message;
    std::string_view eventText;
    if (SettleJasStatement(line, own, load.m_jasParams, kind, message)) {
        e->m_kind = kind;
        // FillJasEntry set the return value for the line's own kind, which no longer holds.
        e->m_returnValue = 0;
        // A message that begins where the stored one does needs no second copy; a "Param" line has
        // nothing stored yet.
        if (line.hasParam || message.data() != own.data())
            e->m_message = model.Texts().Store(message);
    } else {
        if (line.hasParam) e->m_message = model.Texts().Store(own);
        eventText = line.kind.eventText;
    }
    std::string_view table;
    if (e->m_kind == EntryKind::SqlStatement) {
        const SqlParts parts = SplitSqlStatement(e->m_message.view());
        e->m_sqlVerb = parts.verb;
        table = parts.table;
    }
    JasHeaderCache::Slot looked;
    const JasHeaderCache::Slot* header = &looked;
    if (headers != nullptr) {
        header = &headers->Find(load, line);
    } else {
        looked = JasHeaderCache::LookUp(load, line.header);
    }
    const JasHeader& h = line.header;
    // Lines with nothing beyond their header share one record; an event text, a table or time
    // fields that do not fit go through LineExtra.
    const bool plain = eventText.empty() && table.empty() &&
                       TimeFieldsFit(h.hour, h.minute, h.second, line.microsecond);
    e->m_extra = plain ? header->plain : LineExtra(model, line, header->extra, eventText, table);
    FileUnderJasUser(load.Settings(), *header->user, e);
    DispatchEntry(load, e);
}

void FillJasEntry(CLogDetail& e, const JasLine& line) {
    e.m_kind = line.kind.kind;
    e.m_returnValue = static_cast<std::int8_t>(line.kind.returnValue);
    e.m_day = line.header.day;
    e.m_month = MonthText::FromWord(line.header.month);
    e.m_timeOfDay = line.timeOfDay;
}

void ParseJasLine(LogLoad& load, std::string_view raw) {
    // One line and one buffer for every line, as classification may rewrite the message.
    thread_local JasLine line;
    thread_local std::string scratch;
    if (!ReadJasLine(raw, line)) return;
    const std::string_view own = JasMessageText(line, scratch);
    CLogModel& model = load.Model();
    if (model.m_pidFilter != 0) {
        // The statement state follows every line, kept or not.
        EntryKind kind;
        std::string_view message;
        SettleJasStatement(line, own, load.m_jasParams, kind, message);
        return;
    }
    // Appended only once the line is accepted, as the list offers no way to take back a single
    // entry.
    CLogDetail* e = model.m_entries.Append();
    FillJasEntry(*e, line);
    if (!line.hasParam) e->m_message = model.Texts().Store(own);
    StoreJasLine(load, nullptr, line, e);
}

}  // namespace sondar
