/*
 * Renders a loaded log model as a sectioned text report, or as a single summary line. Report
 * prints a header, then one block for each process or, in a JAS log, each user, and ends with the
 * timing gaps of the whole log. The sections that need an order gather pointers into the model and
 * sort those, so the model itself stays untouched. A section prints its title and count first and
 * stops there when it has no rows; otherwise it prints rows up to the limit from the options and
 * then tells how many were left out.
 */
#include "ReportWriter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "PaneText.h"
#include "TextInput.h"
#include "TextTable.h"
#include "export/Output.h"
#include "model/LogModel.h"

namespace sondar::cli {
namespace {

using Align = TextTable::Align;

// Section titles inside a process or user block take the first indent and their rows the second.
// The timing gaps stand outside any block, so their title has no indent and their rows take the
// first.
const std::string kIndent1 = "  ";
const std::string kIndent2 = "    ";

// Holds references to the model, the options and the output and copies none of them, so all three
// must outlive it. WriteReport meets this by using it as a temporary within one statement.
class Report {
public:
    Report(const CLogModel& doc, const CliOptions& options, Output& out)
        : m_doc(doc), m_options(options), m_out(out), m_jas(doc.m_format == 1) {}

    void Write() {
        Header();
        if (m_jas) {
            Users();
        } else {
            for (const auto& p : m_doc.m_processes)
                Process(*p);
        }
        // The model keeps the gaps in one list for the whole log, so they are printed once, after
        // the last block.
        TimingGaps();
    }

private:
    // Rows shown of a section of n rows.
    std::size_t Shown(std::size_t n) const {
        // The result is never above n, so callers can use it as a loop bound without a further
        // check. With top at 20, a section of 50 rows shows 20 and one of 7 shows 7; with the all
        // option set, 50 shows 50.
        return m_options.all ? n : std::min(n, m_options.top);
    }
    // Takes the full row count and applies the same limit as the loops, so the two agree: 50 rows
    // with top at 20 print "... 30 more". Prints nothing when all rows were shown.
    void LeftOut(std::size_t n, const std::string& indent) {
        const std::size_t shown = Shown(n);
        if (shown < n) {
            m_out.Format("%s... %zu more (--all shows every row)\n", indent.c_str(), n - shown);
        }
    }
    // A section title with its row count; false (after saying so) when it is empty.
    bool Title(const char* title, std::size_t n, const std::string& indent) {
        // The temporary string behind c_str() lives until the whole call has finished, so the
        // pointer is still valid while the line is formatted.
        m_out.Format("\n%s%s: %s\n", indent.c_str(), title,
                     n == 0 ? "none" : std::to_string(n).c_str());
        return n > 0;
    }

    void Header() {
        m_out.Append("File:        ");
        m_out.Append(PathAsUtf8(m_doc.m_logPath));
        m_out.Append("\nFormat:      ");
        m_out.Append(FormatText());
        m_out.Format("\nEntries:     %zu\n", m_doc.m_entries.size());
        if (m_jas) {
            m_out.Format("Users:       %zu\n", m_doc.m_jasUsers.size());
        } else {
            // Threads are stored under their process, so the total has to be summed over the
            // processes.
            std::size_t threads = 0;
            for (const auto& p : m_doc.m_processes)
                threads += p->m_threads.size();
            m_out.Format("Processes:   %zu, threads: %zu\n", m_doc.m_processes.size(), threads);
        }
        m_out.Format("Timing gaps: %zu\n", m_doc.m_timingGaps.size());
        m_out.Format("Threshold:   %08.6f s, cache analysis %s\n",
                     static_cast<double>(m_doc.Settings().m_threshold),
                     m_doc.Settings().m_cacheAnalysis ? "on" : "off");
        // A process filter of 0 stands for no filter, and the line is then left out.
        if (m_doc.m_pidFilter != 0) m_out.Format("Process:     %u only\n", m_doc.m_pidFilter);
    }

    // Builds the description piece by piece: the tab and column parts appear only for values above
    // 0, and a header style other than 1 is shown as "**".
    std::string FormatText() const {
        if (m_jas) return "JAS log";
        std::string text = "kernel debug log, header style ";
        text += m_doc.m_headerStyle == 1 ? "\"-\" (thread names)" : "\"**\"";
        if (m_doc.m_tabCount > 0) text += ", message after tab " + std::to_string(m_doc.m_tabCount);
        if (m_doc.m_messageColumn > 0) {
            text += ", message column " + std::to_string(m_doc.m_messageColumn);
        }
        if (m_doc.m_hasUbe) text += ", UBE lines";
        return text;
    }

    void Process(const CProcess& p) {
        m_out.Format("\nProcess %u   start %s   end %s   duration %s\n", p.m_pid,
                     ClockText(p.m_start).c_str(), ClockText(p.m_end).c_str(),
                     SpanText(p.m_start, p.m_end).c_str());
        Threads(p);
        Functions(p.m_bsfnAnalysis);
        Tables(p.m_sqlAnalysis);
        LongTasks(p.m_bsfnAnalysis, p.m_sqlAnalysis);
        // This list is reached through a pointer, which must be set by now, while a user holds its
        // list directly. Errors is a template so that it can take either container.
        Errors(*p.m_errors);
        Caches(p.m_cacheAnalysis);
    }

    void Threads(const CProcess& p) {
        if (!Title("Threads", p.m_threads.size(), kIndent1)) return;
        TextTable table({{"Thread", Align::Right},
                         {"Start"},
                         {"End"},
                         {"Duration", Align::Right},
                         {"Entries", Align::Right}});
        // Threads are shown in the model's own order, so a cut section keeps the first ones
        // stored, not the longest.
        for (std::size_t i = 0; i < Shown(p.m_threads.size()); ++i) {
            const CThread& t = *p.m_threads[i];
            table.AddRow({std::to_string(t.m_tid), ClockText(t.m_start), ClockText(t.m_end),
                          SpanText(t.m_start, t.m_end), std::to_string(t.m_entries.size())});
        }
        table.Write(m_out, kIndent2);
        LeftOut(p.m_threads.size(), kIndent2);
    }

    void Users() {
        for (const auto& [name, user] : m_doc.m_jasUsers) {
            const CJASUser* u = user.get();
            // Start and end come from the first and last entry in the list, not from the smallest
            // and largest time. front() and back() are undefined on an empty vector, so a user
            // without entries gets 0 for both, printed as 00:00:00.000000.
            const std::uint64_t start =
                u->m_entries.empty() ? 0 : u->m_entries.front()->m_timeOfDay;
            const std::uint64_t end = u->m_entries.empty() ? 0 : u->m_entries.back()->m_timeOfDay;
            m_out.Append("\nUser ");
            m_out.AppendText(u->m_name);
            m_out.Format("   start %s   end %s   duration %s   entries %zu\n",
                         ClockText(start).c_str(), ClockText(end).c_str(),
                         SpanText(start, end).c_str(), u->m_entries.size());
            Functions(u->m_bsfnAnalysis);
            Tables(u->m_sqlAnalysis);
            LongTasks(u->m_bsfnAnalysis, u->m_sqlAnalysis);
            Errors(u->m_errors);
        }
    }

    void Functions(const CBSFNAnalysis& analysis) {
        // The pointers refer to elements inside the analysis, which is const here, so they stay
        // valid while the rows are sorted and printed.
        std::vector<const CBSFNAnalysis::CBSFN*> functions;
        for (const auto& [name, f] : analysis.m_functions)
            functions.push_back(&f);
        // std::sort does not keep equal elements in order, so the name breaks ties between
        // functions with the same total and keeps the output repeatable.
        std::sort(functions.begin(), functions.end(), [](const auto* a, const auto* b) {
            if (a->m_total != b->m_total) return a->m_total > b->m_total;
            return a->m_name < b->m_name;
        });
        if (!Title("Business functions by total time", functions.size(), kIndent1)) return;
        TextTable table({{"Business Function"},
                         {"Calls", Align::Right},
                         {"Total Time", Align::Right},
                         {"Shortest", Align::Right},
                         {"Longest", Align::Right},
                         {"Average", Align::Right}});
        for (std::size_t i = 0; i < Shown(functions.size()); ++i) {
            const auto& f = *functions[i];
            // A function's call count is the number of its recorded instances.
            table.AddRow({f.m_name, Printf("%d", static_cast<int>(f.m_instances.size())),
                          SecondsText(f.m_total), SecondsText(f.m_shortest),
                          SecondsText(f.m_longest), SecondsText(AverageMicros(f))});
        }
        table.Write(m_out, kIndent2);
        LeftOut(functions.size(), kIndent2);
    }

    void Tables(const CSQLAnalysis& analysis) {
        // Most used first; tables used as often keep the order they were first seen in.
        std::vector<const CSQLAnalysis::CSQLTable*> tables;
        for (const auto& t : analysis.m_tables)
            tables.push_back(&t);
        std::stable_sort(tables.begin(), tables.end(), [](const auto* a, const auto* b) {
            return Statements(*a) > Statements(*b);
        });
        if (!Title("SQL tables by statements", tables.size(), kIndent1)) return;
        TextTable table({{"Table"},
                         {"Selects", Align::Right},
                         {"Inserts", Align::Right},
                         {"Updates", Align::Right},
                         {"Deletes", Align::Right}});
        for (std::size_t i = 0; i < Shown(tables.size()); ++i) {
            const auto& t = *tables[i];
            table.AddRow({t.m_name, Printf("%d", t.m_selects), Printf("%d", t.m_inserts),
                          Printf("%d", t.m_updates), Printf("%d", t.m_deletes)});
        }
        table.Write(m_out, kIndent2);
        LeftOut(tables.size(), kIndent2);
    }

    // Widening the first operand makes the whole sum 64-bit, as the additions run from left to
    // right. Four counts of 2,000,000,000 add up to 8,000,000,000, which would not fit in 32 bits.
    static std::int64_t Statements(const CSQLAnalysis::CSQLTable& t) {
        return std::int64_t{t.m_selects} + t.m_inserts + t.m_updates + t.m_deletes;
    }

    void LongTasks(const CBSFNAnalysis& bsfn, const CSQLAnalysis& sql) {
        struct Task {
            const char* type;
            const CLogDetail* entry;
        };
        // Merges two lists into one ranking, with the type kept beside the entry because the two
        // kinds are mixed once sorted. BSFN calls are added first, so with the stable sort they
        // come before SQL statements of equal duration.
        std::vector<Task> tasks;
        for (const CLogDetail* e : bsfn.m_longCalls)
            tasks.push_back({"BSFN", e});
        for (const CLogDetail* e : sql.m_longStatements)
            tasks.push_back({"SQL", e});
        std::stable_sort(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) {
            return a.entry->m_duration > b.entry->m_duration;
        });
        if (!Title("Long tasks, longest first", tasks.size(), kIndent1)) return;
        TextTable table({{SourceTitle()}, {"Task Type"}, {"Duration", Align::Right}, {"Message"}});
        for (std::size_t i = 0; i < Shown(tasks.size()); ++i) {
            const CLogDetail& e = *tasks[i].entry;
            // The source cell and its column title both depend on format 1, so a user name stands
            // under "User" and a pid/tid pair under "Process/Thread".
            table.AddRow({SourceText(e, m_doc.m_format), tasks[i].type, SecondsText(e.m_duration),
                          std::string(e.m_message.view())});
        }
        table.Write(m_out, kIndent2);
        LeftOut(tasks.size(), kIndent2);
    }

    template <class List>
    void Errors(const List& list) {
        // The list is const and may be a container that std::stable_sort cannot work on, so its
        // pointers are copied into a vector and ordered there by entry index.
        std::vector<const CLogDetail*> errors(list.begin(), list.end());
        std::stable_sort(errors.begin(), errors.end(),
                         [](const auto* a, const auto* b) { return a->m_index < b->m_index; });
        if (!Title("Errors and warnings, in log order", errors.size(), kIndent1)) return;
        TextTable table({{SourceTitle()}, {"Time Stamp"}, {"Error Type"}, {"Message"}});
        for (std::size_t i = 0; i < Shown(errors.size()); ++i) {
            const CLogDetail& e = *errors[i];
            table.AddRow({SourceText(e, m_doc.m_format), StampText(e), ErrorType(e),
                          std::string(e.m_message.view())});
        }
        table.Write(m_out, kIndent2);
        LeftOut(errors.size(), kIndent2);
    }

    // The row limit applies twice, to the caches and again to the operations of each one: with top
    // at 20, at most 20 caches with 20 operations each are printed. Both levels report their own
    // left-out rows.
    void Caches(const CCacheAnalysis& analysis) {
        const auto& caches = analysis.m_caches;
        if (!Title("Caches", caches.size(), kIndent1)) return;
        for (std::size_t i = 0; i < Shown(caches.size()); ++i) {
            const auto& c = *caches[i];
            m_out.Append(kIndent2);
            m_out.AppendText(CacheLabel(c));
            m_out.Append('\n');
            for (std::size_t k = 0; k < Shown(c.m_operations.size()); ++k) {
                m_out.Append(kIndent2 + kIndent1);
                std::string text(c.m_operations[k].m_text);
                // Drops trailing spaces: for "ab  " the last other character is at 1, so erasing
                // starts at 2. For a text of spaces alone the search returns npos, and npos + 1
                // wraps to 0, which clears the string.
                text.erase(text.find_last_not_of(' ') + 1);
                m_out.AppendText(text);
                m_out.Append('\n');
            }
            LeftOut(c.m_operations.size(), kIndent2 + kIndent1);
        }
        LeftOut(caches.size(), kIndent2);
    }

    void TimingGaps() {
        std::vector<const CLogDetail*> gaps(m_doc.m_timingGaps.begin(), m_doc.m_timingGaps.end());
        // Gaps of equal length stay in the order in which the model lists them.
        std::stable_sort(gaps.begin(), gaps.end(),
                         [](const auto* a, const auto* b) { return a->m_gap > b->m_gap; });
        if (!Title("Timing gaps, longest first", gaps.size(), "")) return;
        TextTable table(
            {{SourceTitle()}, {"Time Stamp"}, {"Gap Duration", Align::Right}, {"Message"}});
        for (std::size_t i = 0; i < Shown(gaps.size()); ++i) {
            const CLogDetail& e = *gaps[i];
            table.AddRow({SourceText(e, m_doc.m_format), StampText(e), SecondsText(e.m_gap),
                          std::string(e.m_message.view())});
        }
        table.Write(m_out, kIndent1);
        LeftOut(gaps.size(), kIndent1);
    }

    std::string SourceTitle() const { return m_jas ? "User" : "Process/Thread"; }

    const CLogModel& m_doc;
    const CliOptions& m_options;
    Output& m_out;
    // Set once from the model's format; it picks users over processes in the layout, the header
    // and the source column title.
    bool m_jas;
};

}  // namespace

void WriteReport(const CLogModel& doc, const CliOptions& options, Output& out) {
    Report(doc, options, out).Write();
}

void WriteSummaryLine(const CLogModel& doc, double seconds, std::uint64_t bytes, Output& out) {
    const bool jas = doc.m_format == 1;
    const std::size_t groups = jas ? doc.m_jasUsers.size() : doc.m_processes.size();
    // Megabytes are counted as 1e6 bytes: 250,000,000 bytes in 2 seconds give 125.0 MB/s. The test
    // on seconds avoids a division by zero and gives a rate of 0.0 instead.
    const double rate = seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0;
    out.Append(PathAsUtf8(doc.m_logPath));
    // The noun follows the count, and only exactly 1 takes the singular: "1 process", but "0
    // processes".
    out.Format(": %zu entries, %zu %s, %.3f s", doc.m_entries.size(), groups,
               jas ? (groups == 1 ? "user" : "users") : (groups == 1 ? "process" : "processes"),
               seconds);
    // A pipe has no size to measure the rate by.
    if (bytes > 0) out.Format(", %.1f MB/s", rate);
    out.Append("\n");
}

}  // namespace sondar::cli
