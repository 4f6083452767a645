#include "DumpWriter.h"

#include <algorithm>
#include <vector>

#include "JsonWriter.h"
#include "TextInput.h"
#include "model/SondarDoc.h"

namespace sondar::cli {
namespace {

// Entries are referred to by their position in the document's entry list.
void EntryRef(JsonWriter& json, const CLogDetail* e) {
    if (e == nullptr) {
        json.Null();
    } else {
        json.UInt(e->m_index);
    }
}

template <class List>
void EntryRefs(JsonWriter& json, const List& list) {
    json.BeginArray();
    for (const CLogDetail* e : list)
        EntryRef(json, e);
    json.EndArray();
}

void Entry(JsonWriter& json, const CLogDetail& e) {
    json.BeginObject();
    json.Key("kind");
    json.UInt(ToNumber(e.m_kind));
    json.Key("time");
    json.UInt(e.m_timeOfDay);
    json.Key("day");
    json.Int(e.m_day);
    json.Key("month");
    json.Text(e.m_month.view());
    json.Key("hour");
    json.Int(e.m_hour);
    json.Key("minute");
    json.Int(e.m_minute);
    json.Key("second");
    json.Int(e.m_second);
    json.Key("microsecond");
    json.Int(e.m_microsecond);
    json.Key("pid");
    json.UInt(e.m_pid);
    json.Key("tid");
    json.UInt(e.m_tid);
    json.Key("threadName");
    json.Text(e.m_threadName);
    json.Key("message");
    json.Text(e.m_message);
    json.Key("returnValue");
    json.Int(e.m_returnValue);
    json.Key("eventText");
    json.Text(e.m_eventText);
    json.Key("sqlVerb");
    json.UInt(e.m_sqlVerb);
    json.Key("sqlTable");
    json.Text(e.m_sqlTable);
    json.Key("jasLevel");
    json.Text(e.m_jasLevel);
    json.Key("jasUser");
    json.Text(e.m_jasUser);
    json.Key("jasComponent");
    json.Text(e.m_jasComponent);
    json.Key("duration");
    json.Float(e.m_duration);
    json.Key("gap");
    json.Float(e.m_gap);
    json.Key("isUbe");
    json.Bool(e.m_isUbe);
    json.Key("ubeLevel");
    json.Int(e.m_ubeLevel);
    json.EndObject();
}

void Bsfn(JsonWriter& json, const CBSFNAnalysis& analysis) {
    // The map has no order of its own; byte order of the names keeps dumps comparable.
    std::vector<const CBSFNAnalysis::CBSFN*> functions;
    functions.reserve(analysis.m_functions.size());
    for (const auto& [name, f] : analysis.m_functions)
        functions.push_back(&f);
    std::sort(functions.begin(), functions.end(),
              [](const auto* a, const auto* b) { return a->m_name < b->m_name; });

    json.BeginObject();
    json.Key("functions");
    json.BeginArray();
    for (const CBSFNAnalysis::CBSFN* f : functions) {
        json.Break();
        json.BeginObject();
        json.Key("name");
        json.Text(f->m_name);
        json.Key("calls");
        json.UInt(f->m_instances.size());
        json.Key("total");
        json.UInt(f->m_total);
        json.Key("shortest");
        json.UInt(f->m_shortest);
        json.Key("longest");
        json.UInt(f->m_longest);
        json.Key("average");
        json.UInt(AverageMicros(*f));
        json.Key("instances");
        json.BeginArray();
        for (const auto& i : f->m_instances) {
            json.BeginObject();
            json.Key("call");
            EntryRef(json, i.m_callEntry);
            json.Key("start");
            json.UInt(i.m_start);
            json.Key("end");
            json.UInt(i.m_end);
            json.Key("level");
            json.Int(i.m_level);
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.Key("longCalls");
    EntryRefs(json, analysis.m_longCalls);
    json.EndObject();
}

void Sql(JsonWriter& json, const CSQLAnalysis& analysis) {
    json.BeginObject();
    json.Key("tables");
    json.BeginArray();
    for (const auto& t : analysis.m_tables) {
        json.BeginObject();
        json.Key("name");
        json.Text(t.m_name);
        json.Key("selects");
        json.Int(t.m_selects);
        json.Key("inserts");
        json.Int(t.m_inserts);
        json.Key("updates");
        json.Int(t.m_updates);
        json.Key("deletes");
        json.Int(t.m_deletes);
        json.EndObject();
    }
    json.EndArray();
    json.Key("longStatements");
    EntryRefs(json, analysis.m_longStatements);
    json.EndObject();
}

void Cache(JsonWriter& json, const CCacheAnalysis& analysis) {
    json.BeginObject();
    json.Key("caches");
    json.BeginArray();
    for (const auto& c : analysis.m_caches) {
        json.Break();
        json.BeginObject();
        json.Key("name");
        json.Text(c->m_name);
        json.Key("handle");
        json.Text(c->m_handle);
        json.Key("instance");
        json.Text(c->m_instance);
        json.Key("processId");
        json.UInt(c->m_processId);
        json.Key("operations");
        json.BeginArray();
        for (const auto& op : c->m_operations) {
            json.BeginObject();
            json.Key("entry");
            EntryRef(json, op.m_entry);
            json.Key("text");
            json.Text(op.m_text);
            json.Key("kind");
            json.Int(op.m_kind);
            json.Key("image");
            json.Int(op.m_image);
            json.EndObject();
        }
        json.EndArray();
        json.Key("cursors");
        json.BeginArray();
        for (const auto& cursor : c->m_cursors) {
            json.BeginObject();
            json.Key("handle");
            json.Text(cursor.m_handle);
            json.Key("open");
            EntryRef(json, cursor.m_openEntry);
            json.Key("close");
            EntryRef(json, cursor.m_closeEntry);
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

void Thread(JsonWriter& json, const CThread& t) {
    json.BeginObject();
    json.Key("tid");
    json.UInt(t.m_tid);
    json.Key("pid");
    json.UInt(t.m_pid);
    json.Key("start");
    json.UInt(t.m_start);
    json.Key("end");
    json.UInt(t.m_end);
    json.Key("entries");
    EntryRefs(json, t.m_entries);
    json.Key("errors");
    EntryRefs(json, t.m_errors);
    json.Break();
    json.Key("bsfn");
    Bsfn(json, t.m_bsfnAnalysis);
    json.Break();
    json.Key("sql");
    Sql(json, t.m_sqlAnalysis);
    json.EndObject();
}

void Process(JsonWriter& json, const CProcess& p) {
    json.BeginObject();
    json.Key("pid");
    json.UInt(p.m_pid);
    json.Key("start");
    json.UInt(p.m_start);
    json.Key("end");
    json.UInt(p.m_end);
    json.Key("errors");
    EntryRefs(json, p.m_errors);
    json.Break();
    json.Key("bsfn");
    Bsfn(json, p.m_bsfnAnalysis);
    json.Break();
    json.Key("sql");
    Sql(json, p.m_sqlAnalysis);
    json.Break();
    json.Key("cache");
    Cache(json, p.m_cacheAnalysis);
    json.Break();
    json.Key("threads");
    json.BeginArray();
    for (const auto& t : p.m_threads) {
        json.Break();
        Thread(json, *t);
    }
    json.EndArray();
    json.EndObject();
}

void User(JsonWriter& json, const CJASUser& u) {
    json.BeginObject();
    json.Key("name");
    json.Text(u.m_name);
    json.Key("entries");
    EntryRefs(json, u.m_entries);
    json.Key("errors");
    EntryRefs(json, u.m_errors);
    json.Break();
    json.Key("bsfn");
    Bsfn(json, u.m_bsfnAnalysis);
    json.Break();
    json.Key("sql");
    Sql(json, u.m_sqlAnalysis);
    json.EndObject();
}

}  // namespace

void WriteDump(const CSondarDoc& doc, JsonWriter& json) {
    json.BeginObject();
    json.Break();
    json.Key("path");
    json.Utf8(PathAsUtf8(doc.m_logPath));
    json.Break();
    json.Key("format");
    json.UInt(doc.m_format);
    json.Break();
    json.Key("hasUbe");
    json.Bool(doc.m_hasUbe);
    json.Break();
    json.Key("headerStyle");
    json.UInt(doc.m_headerStyle);
    json.Break();
    json.Key("messageColumn");
    json.Int(doc.m_messageColumn);
    json.Break();
    json.Key("tabCount");
    json.Int(doc.m_tabCount);

    json.Break();
    json.Key("entries");
    json.BeginArray();
    for (const CLogDetail* e : doc.m_entries) {
        json.Break();
        Entry(json, *e);
    }
    json.EndArray();

    json.Break();
    json.Key("processes");
    json.BeginArray();
    for (const auto& p : doc.m_processes) {
        json.Break();
        Process(json, *p);
    }
    json.EndArray();

    std::vector<const CJASUser*> users;
    users.reserve(doc.m_jasUsers.size());
    for (const auto& [name, u] : doc.m_jasUsers)
        users.push_back(u.get());
    std::sort(users.begin(), users.end(),
              [](const auto* a, const auto* b) { return a->m_name < b->m_name; });
    json.Break();
    json.Key("jasUsers");
    json.BeginArray();
    for (const CJASUser* u : users) {
        json.Break();
        User(json, *u);
    }
    json.EndArray();

    json.Break();
    json.Key("timingGaps");
    EntryRefs(json, doc.m_timingGaps);
    json.EndObject();
    json.Finish();
}

}  // namespace sondar::cli
