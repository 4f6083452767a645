#include "model/JasParser.h"

#include <memory>

#include "model/JasLine.h"
#include "model/Process.h"
#include "model/SondarDoc.h"

namespace sondar {
namespace {

constexpr std::string_view kSystemLevel = "SYSTEM LEVEL";

// Seconds from an entry to the user's next one; 0 from an entry without a time.
float SecondsUntil(const CLogDetail& from, const CLogDetail& to) {
    if (from.m_timeOfDay == 0) return 0.0f;
    return MicrosToSeconds(ElapsedMicros(from.m_timeOfDay, to.m_timeOfDay));
}

// The shared extra record of a line whose level, user and component are interned.
const CLogExtra* LineExtra(CSondarDoc& doc, const JasLine& line, const CLogExtra& header,
                           std::string_view eventText, std::string_view sqlTable) {
    CLogExtra extra = header;
    extra.m_eventText = doc.Pool().Intern(eventText);
    extra.m_sqlTable = doc.Pool().Intern(sqlTable);
    const JasHeader& h = line.header;
    SetTimeFields(extra, h.hour, h.minute, h.second, line.microsecond);
    return doc.Extras().Intern(extra);
}

}  // namespace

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
    message.erase(TrimParamMessage(message).size());
    const JasParamView view = ReadJasParam(message);
    JasParam param;
    param.index = view.index;
    param.value = ParamText(view);
    return param;
}

namespace {

CJASUser& FindOrCreateUser(CSondarDoc& doc, std::string_view name) {
    // Interned names repeat their storage, so most lines find their user by it.
    CJASUser*& known = doc.m_jasUserIndex[name.data()];
    if (known != nullptr && known->m_name == name) return *known;
    std::string key(name);
    auto it = doc.m_jasUsers.find(key);
    if (it == doc.m_jasUsers.end()) {
        auto user = std::make_unique<CJASUser>(key, doc.Settings());
        it = doc.m_jasUsers.emplace(std::move(key), std::move(user)).first;
    }
    known = it->second.get();
    return *known;
}

}  // namespace

void AddJasUserEntry(CSondarDoc& doc, CLogDetail* entry) {
    if (entry->JasUser().empty()) {
        CLogExtra extra = entry->Extra();
        extra.m_jasUser = doc.Pool().Intern(kSystemLevel);
        entry->m_extra = doc.Extras().Intern(extra);
    }
    FileUnderJasUser(doc, FindOrCreateUser(doc, entry->JasUser()), entry);
}

void FileUnderJasUser(CSondarDoc& doc, CJASUser& user, CLogDetail* entry) {
    if (CLogDetail* call = user.m_pendingCall) {
        user.m_bsfnAnalysis.CloseObjectCall(call, entry);
        call->m_duration = SecondsUntil(*call, *entry);
        user.m_pendingCall = nullptr;
    }
    if (CLogDetail* sql = user.m_pendingSql) {
        sql->m_duration = SecondsUntil(*sql, *entry);
        if (sql->m_duration > doc.Settings().m_threshold) {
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
    user.m_entries.push_back(entry);
}

JasHeaderCache::Slot JasHeaderCache::LookUp(CSondarDoc& doc, const JasHeader& h) {
    Slot found;
    found.extra.m_jasLevel = doc.Pool().Intern(h.level);
    found.extra.m_jasUser = doc.Pool().Intern(h.user.empty() ? kSystemLevel : h.user);
    found.extra.m_jasComponent = doc.Pool().Intern(h.component);
    found.user = &FindOrCreateUser(doc, found.extra.m_jasUser);
    found.plain = doc.Extras().Intern(found.extra);
    return found;
}

const JasHeaderCache::Slot& JasHeaderCache::Find(CSondarDoc& doc, const JasLine& line) {
    const JasHeader& h = line.header;
    Slot& slot = m_slots[line.headerHash];
    if (slot.user == nullptr || slot.extra.m_jasLevel.view() != h.level ||
        slot.extra.m_jasUser.view() != (h.user.empty() ? kSystemLevel : h.user) ||
        slot.extra.m_jasComponent.view() != h.component) {
        // A new header, or (hardly ever) another with the same hash.
        slot = LookUp(doc, h);
    }
    return slot;
}

void StoreJasLine(CSondarDoc& doc, JasHeaderCache* headers, const JasLine& line, CLogDetail* e) {
    // The line's own message is stored already, unless a "Param" line may file another.
    const std::string_view own = line.hasParam ? line.header.message : e->m_message.view();
    EntryKind kind;
    std::string_view message;
    std::string_view eventText;
    if (SettleJasStatement(line, own, doc.m_jasParams, kind, message)) {
        e->m_kind = kind;
        e->m_returnValue = 0;
        if (line.hasParam || message.data() != own.data())
            e->m_message = doc.Texts().Store(message);
    } else {
        if (line.hasParam) e->m_message = doc.Texts().Store(own);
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
        header = &headers->Find(doc, line);
    } else {
        looked = JasHeaderCache::LookUp(doc, line.header);
    }
    const JasHeader& h = line.header;
    const bool plain = eventText.empty() && table.empty() &&
                       TimeFieldsFit(h.hour, h.minute, h.second, line.microsecond);
    e->m_extra = plain ? header->plain : LineExtra(doc, line, header->extra, eventText, table);
    FileUnderJasUser(doc, *header->user, e);
    DispatchEntry(doc, e);
}

void FillJasEntry(CLogDetail& e, const JasLine& line) {
    e.m_kind = line.kind.kind;
    e.m_returnValue = static_cast<std::int8_t>(line.kind.returnValue);
    e.m_day = line.header.day;
    e.m_month = MonthText::FromWord(line.header.month);
    e.m_timeOfDay = line.timeOfDay;
}

void ParseJasLine(CSondarDoc& doc, std::string_view raw) {
    // One line and one buffer for every line, as classification may rewrite the message.
    thread_local JasLine line;
    thread_local std::string scratch;
    if (!ReadJasLine(raw, line)) return;
    const std::string_view own = JasMessageText(line, scratch);
    if (doc.m_pidFilter != 0) {
        // The statement state follows every line, kept or not.
        EntryKind kind;
        std::string_view message;
        SettleJasStatement(line, own, doc.m_jasParams, kind, message);
        return;
    }
    CLogDetail* e = doc.m_entries.Append();
    e->m_document = &doc;
    FillJasEntry(*e, line);
    if (!line.hasParam) e->m_message = doc.Texts().Store(own);
    StoreJasLine(doc, nullptr, line, e);
}

}  // namespace sondar
