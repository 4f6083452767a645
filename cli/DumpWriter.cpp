/*
 * Writes a loaded model as one JSON object. WriteDump() puts out the entries in full once; the
 * processes, threads, JAS users and analyses after them refer to an entry by its index, so a
 * message is not repeated in each list that holds it. The helpers each write one complete value
 * and expect the caller to have written its key or opened the array around it. The model itself is
 * not changed.
 */
#include "DumpWriter.h"

#include <algorithm>
#include <vector>

#include "TextInput.h"
#include "export/JsonWriter.h"
#include "model/LogModel.h"

namespace sondar::cli {
namespace {

// Entries are referred to by their position in the document's entry list.
void EntryRef(JsonWriter& json, const CLogDetail* e) {
    // A missing entry is written as null, so the key before it still gets a value.
    if (e == nullptr) {
        json.Null();
    } else {
        json.UInt(e->m_index);
    }
}

// Takes any container of entry pointers; an empty one gives an empty array, not null.
template <class List>
void EntryRefs(JsonWriter& json, const List& list) {
    json.BeginArray();
    for (const CLogDetail* e : list)
        EntryRef(json, e);
    json.EndArray();
}

// The same fields are written whatever the log's format, so a kernel line has the JAS fields too.
// Readers tell the formats apart by "format" at the top of the dump.
void Entry(JsonWriter& json, const CLogDetail& e) {
    json.BeginObject();
    json.Field("kind", ToNumber(e.m_kind));
    json.Field("time", e.m_timeOfDay);
    json.Field("day", e.Day());
    json.Field("month", e.Month().view());
    json.Field("hour", e.Hour());
    json.Field("minute", e.Minute());
    json.Field("second", e.Second());
    json.Field("microsecond", e.Microsecond());
    json.Field("pid", e.m_pid);
    json.Field("tid", e.m_tid);
    json.Field("threadName", e.m_threadName);
    json.Field("message", e.m_message);
    json.Field("returnValue", e.m_returnValue);
    json.Field("eventText", e.EventText());
    json.Field("sqlVerb", e.m_sqlVerb);
    json.Field("sqlTable", e.SqlTable());
    json.Field("jasLevel", e.JasLevel());
    json.Field("jasUser", e.JasUser());
    json.Field("jasComponent", e.JasComponent());
    json.Field("duration", e.m_duration);
    json.Field("gap", e.m_gap);
    json.Field("isUbe", e.m_isUbe);
    json.Field("ubeLevel", e.m_ubeLevel);
    json.EndObject();
}

void Bsfn(JsonWriter& json, const CBSFNAnalysis& analysis) {
    // The map has no order of its own; byte order of the names keeps dumps comparable.
    std::vector<const CBSFNAnalysis::CBSFN*> functions;
    // Pointers into the map are sorted, not copies of the functions with all their instances. They
    // stay good because the analysis is not changed meanwhile.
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
        json.Field("name", f->m_name);
        json.Field("calls", f->m_instances.size());
        json.Field("total", f->m_total);
        json.Field("shortest", f->m_shortest);
        json.Field("longest", f->m_longest);
        json.Field("average", AverageMicros(*f));
        json.Key("instances");
        json.BeginArray();
        for (const auto& i : f->m_instances) {
            json.BeginObject();
            json.Key("call");
            EntryRef(json, i.m_callEntry);
            json.Field("start", i.m_start);
            json.Field("end", i.m_end);
            json.Field("level", i.m_level);
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.Key("longCalls");
    // These are positions in the document's entry list, not in the instances above.
    EntryRefs(json, analysis.m_longCalls);
    json.EndObject();
}

// The tables keep the order they have in the model; unlike in Bsfn(), nothing is sorted here.
void Sql(JsonWriter& json, const CSQLAnalysis& analysis) {
    json.BeginObject();
    json.Key("tables");
    json.BeginArray();
    for (const auto& t : analysis.m_tables) {
        json.BeginObject();
        json.Field("name", t.m_name);
        json.Field("selects", t.m_selects);
        json.Field("inserts", t.m_inserts);
        json.Field("updates", t.m_updates);
        json.Field("deletes", t.m_deletes);
        json.EndObject();
    }
    json.EndArray();
    json.Key("longStatements");
    EntryRefs(json, analysis.m_longStatements);
    json.EndObject();
}

// Written for processes only; threads and JAS users have no cache part in the dump.
void Cache(JsonWriter& json, const CCacheAnalysis& analysis) {
    json.BeginObject();
    json.Key("caches");
    json.BeginArray();
    for (const auto& c : analysis.m_caches) {
        json.Break();
        json.BeginObject();
        json.Field("name", c->m_name);
        json.Field("handle", c->m_handle);
        json.Field("instance", c->m_instance);
        json.Field("processId", c->m_processId);
        json.Key("operations");
        json.BeginArray();
        for (const auto& op : c->m_operations) {
            json.BeginObject();
            json.Key("entry");
            EntryRef(json, op.m_entry);
            json.Field("text", op.m_text);
            json.Field("kind", op.m_kind);
            json.Field("image", op.m_image);
            json.EndObject();
        }
        json.EndArray();
        json.Key("cursors");
        json.BeginArray();
        for (const auto& cursor : c->m_cursors) {
            json.BeginObject();
            json.Field("handle", cursor.m_handle);
            json.Key("open");
            EntryRef(json, cursor.m_openEntry);
            json.Key("close");
            // EntryRef() writes null when the cursor has no close entry.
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
    json.Field("tid", t.m_tid);
    json.Field("pid", t.m_pid);
    json.Field("start", t.m_start);
    json.Field("end", t.m_end);
    json.Key("entries");
    EntryRefs(json, t.m_entries);
    json.Key("errors");
    // The error list is reached through a pointer, here and in Process(), so it must be set even
    // when there are no errors.
    EntryRefs(json, *t.m_errors);
    json.Break();
    json.Key("bsfn");
    Bsfn(json, t.m_bsfnAnalysis);
    json.Break();
    json.Key("sql");
    Sql(json, t.m_sqlAnalysis);
    json.EndObject();
}

// A process gets no "entries" key of its own; a reader finds its lines through its threads. The
// analyses are those the process itself holds, written beside the ones of its threads and not
// added up from them here.
void Process(JsonWriter& json, const CProcess& p) {
    json.BeginObject();
    json.Field("pid", p.m_pid);
    json.Field("start", p.m_start);
    json.Field("end", p.m_end);
    json.Key("errors");
    EntryRefs(json, *p.m_errors);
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

// The counterpart of Thread() for a JAS log, with a name in place of the ids and without start and
// end.
void User(JsonWriter& json, const CJASUser& u) {
    json.BeginObject();
    json.Field("name", u.m_name);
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

void WriteDump(const CLogModel& doc, JsonWriter& json) {
    json.BeginObject();
    json.Break();
    json.Key("path");
    // JSON text has to be UTF-8, so the path is converted first and then written by Utf8(), not by
    // Field() like the other strings.
    json.Utf8(PathAsUtf8(doc.m_logPath));
    json.Break();
    json.Field("format", doc.m_format);
    json.Break();
    json.Field("hasUbe", doc.m_hasUbe);
    json.Break();
    json.Field("headerStyle", doc.m_headerStyle);
    json.Break();
    json.Field("messageColumn", doc.m_messageColumn);
    json.Break();
    json.Field("tabCount", doc.m_tabCount);

    json.Break();
    // The order matters: EntryRef() writes m_index as the position in this array, so leaving out
    // or sorting entries here would make the references point to the wrong lines.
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

    // Processes and JAS users are both written whatever the format, as an empty array when the
    // model has none.
    json.Break();
    json.Key("jasUsers");
    json.BeginArray();
    for (const auto& [name, u] : doc.m_jasUsers) {
        json.Break();
        User(json, *u);
    }
    json.EndArray();

    json.Break();
    json.Key("timingGaps");
    EntryRefs(json, doc.m_timingGaps);
    json.EndObject();
    // Comes last, once the outermost object is closed.
    json.Finish();
}

}  // namespace sondar::cli
