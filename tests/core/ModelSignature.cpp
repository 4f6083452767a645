/*
 * Writes a loaded model as text in a fixed order: document fields, entries, processes with their
 * caches and threads, JAS users, then timing gaps. Lists of entries are written as entry indexes,
 * so equal loads give equal text wherever their objects lie in memory. Functions and users are
 * sorted first, so the order in which their maps are walked does not matter. Processes, threads,
 * tables and caches keep the model's order, and a change in that order changes the signature.
 */
#include "ModelSignature.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace sondar::test {

// Everything a load builds, written out so two loads can be compared whole.
std::string ModelSignature(const CLogModel& doc) {
    std::ostringstream out;
    out << "doc " << doc.m_format << ' ' << doc.m_headerStyle << ' ' << doc.m_messageColumn << ' '
        << doc.m_tabCount << ' ' << doc.m_hasUbe << '\n';
    // Free text stands in brackets so that empty values and blanks stay visible. The int{...}
    // conversions make small integer fields print as numbers, where a character type would be
    // written to the stream as a character.
    for (CLogDetail* e : doc.m_entries) {
        out << e->m_index << ' ' << ToNumber(e->m_kind) << ' ' << e->m_timeOfDay << ' '
            << e->Month().view() << ' ' << e->Day() << ' ' << e->Hour() << ':' << e->Minute() << ':'
            << e->Second() << '.' << e->Microsecond() << ' ' << e->m_pid << '/' << e->m_tid << " ["
            << e->m_threadName.view() << "] [" << e->m_message.view() << "] "
            << int{e->m_returnValue} << " [" << e->EventText() << "] " << int{e->m_sqlVerb} << " ["
            << e->SqlTable() << "] [" << e->JasLevel() << "] [" << e->JasUser() << "] ["
            << e->JasComponent() << "] " << e->m_duration << ' ' << e->m_gap << ' ' << e->m_isUbe
            << int{e->m_ubeLevel} << ' ' << e->m_owner << ' ' << e->m_position << '\n';
    }
    // Ends the line its caller began with a label; an empty list leaves just the label. The
    // parameter is generic so that different containers of entry pointers can be passed.
    const auto refs = [&](const auto& list) {
        for (const CLogDetail* e : list)
            out << ' ' << e->m_index;
        out << '\n';
    };
    // Each function becomes one finished line before sorting, so the lines are ordered as text,
    // beginning with the name. Instances are represented by their number only.
    const auto bsfn = [&](const CBSFNAnalysis& a) {
        std::vector<std::string> names;
        for (const auto& [name, f] : a.m_functions) {
            std::ostringstream fn;
            fn << name << ' ' << f.m_instances.size() << ' ' << f.m_total << ' ' << f.m_shortest
               << ' ' << f.m_longest;
            names.push_back(fn.str());
        }
        std::sort(names.begin(), names.end());
        for (const auto& n : names)
            out << "  fn " << n << '\n';
        out << "  long";
        refs(a.m_longCalls);
    };
    const auto sql = [&](const CSQLAnalysis& a) {
        for (const auto& t : a.m_tables) {
            out << "  table " << t.m_name << ' ' << t.m_selects << t.m_inserts << t.m_updates
                << t.m_deletes << '\n';
        }
        out << "  slow";
        refs(a.m_longStatements);
    };
    for (const auto& p : doc.m_processes) {
        out << "process " << p->m_pid << ' ' << p->m_start << ' ' << p->m_end << " errors";
        refs(p->m_errors);
        bsfn(p->m_bsfnAnalysis);
        sql(p->m_sqlAnalysis);
        // The cache analysis is followed without a check, so each process of the model must have
        // one by the time it is written out.
        for (const auto& c : p->m_cacheAnalysis->m_caches) {
            out << "  cache " << c->m_name << ' ' << c->m_handle << ' ' << c->m_instance << '\n';
            for (const auto& op : c->m_operations)
                out << "   " << op.m_text << '\n';
        }
        for (const auto& t : p->m_threads) {
            out << " thread " << t->m_tid << ' ' << t->m_start << ' ' << t->m_end << " entries";
            refs(t->m_entries);
            out << " errors";
            refs(t->m_errors);
            bsfn(t->m_bsfnAnalysis);
            sql(t->m_sqlAnalysis);
        }
    }
    // Borrowed pointers, used for sorting only; the model keeps ownership of its users and must
    // outlive this call.
    std::vector<const CJASUser*> users;
    for (const auto& [name, u] : doc.m_jasUsers)
        users.push_back(u.get());
    std::sort(users.begin(), users.end(),
              [](const CJASUser* a, const CJASUser* b) { return a->m_name < b->m_name; });
    for (const CJASUser* u : users) {
        out << "user " << u->m_name << " entries";
        refs(u->m_entries);
        out << " errors";
        refs(u->m_errors);
        bsfn(u->m_bsfnAnalysis);
        sql(u->m_sqlAnalysis);
        // A pending statement or call is written as its entry's index, and -1 stands for none, so
        // state left open at the end of a load is compared too.
        out << " pending " << (u->m_pendingSql ? int(u->m_pendingSql->m_index) : -1) << ' '
            << (u->m_pendingCall ? int(u->m_pendingCall->m_index) : -1) << '\n';
    }
    out << "gaps";
    refs(doc.m_timingGaps);
    return out.str();
}

}  // namespace sondar::test
