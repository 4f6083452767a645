/*
 * Turns raw fuzz bytes into model settings and log lines, and traps when a finished model breaks
 * its own rules or two models disagree. ReadInput decodes the prefix into a FuzzInput, and Prepare
 * copies its detection fields into a model before parsing. Once the model is filled, WalkModel
 * follows its lists and reads its texts, CheckSpans builds a timeline lane per thread and per JAS
 * user, and ExpectSameModel compares two loads of the same log. Failures end in a trap rather than
 * a return value, so the fuzzer records the input that caused them.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <span>

#include "model/SpanModel.h"
#include "platform/LineReader.h"

namespace sondar::fuzz {
namespace {

// Keeps the sums alive so reading the texts is not optimised away.
volatile std::uint64_t g_sink = 0;

// Reads every byte, not just the length, so that a view into freed memory is noticed.
std::uint64_t Touch(std::string_view s) {
    std::uint64_t sum = s.size();
    for (char c : s)
        sum += static_cast<unsigned char>(c);
    return sum;
}

// Unlike assert, this still traps when NDEBUG is defined.
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Every list of the model holds entries of this model, at their own index.
void CheckEntry(const CLogModel& doc, const CLogDetail* e) {
    Check(e != nullptr);
    // The bounds test has to come before the next line, which uses the same index to look the
    // entry up.
    Check(e->m_index < doc.m_entries.size());
    Check(doc.m_entries[e->m_index] == e);
    // An entry kept in its owner's list stands there at its position.
    const EntryOwner owner = doc.OwnerOf(*e);
    // Entries without a position are in no owner's list and are skipped. For the others a null
    // thread means that the list is the user's.
    if (owner.position != EntryOwner::kNoPosition) {
        const auto& list =
            owner.thread != nullptr ? owner.thread->m_entries : owner.user->m_entries;
        // The size test guards the element access to its right.
        Check(owner.position < list.size() && list[owner.position] == e);
    }
}

// Does not come back, and callers rely on that: after reporting unequal sizes they go on to index
// both lists with one size. The number printed is a position, a size or a user number, depending
// on the caller.
void Differs(const char* what, std::size_t index) {
    std::fprintf(stderr, "models differ: %s (at %zu)\n", what, index);
    __builtin_trap();
}

// Texts are compared by content, because each model has texts of its own. Numbers are compared
// exactly, with no tolerance, so both loads must arrive at the same durations and gaps.
bool SameEntry(const CLogDetail& x, const CLogDetail& y) {
    return x.m_timeOfDay == y.m_timeOfDay && x.m_message.view() == y.m_message.view() &&
           x.m_threadName.view() == y.m_threadName.view() && x.EventText() == y.EventText() &&
           x.SqlTable() == y.SqlTable() && x.m_pid == y.m_pid && x.m_tid == y.m_tid &&
           x.m_duration == y.m_duration && x.m_gap == y.m_gap && x.Day() == y.Day() &&
           x.Hour() == y.Hour() && x.Minute() == y.Minute() && x.Second() == y.Second() &&
           x.Microsecond() == y.Microsecond() && x.m_index == y.m_index &&
           x.Month().view() == y.Month().view() && x.m_kind == y.m_kind &&
           x.m_sqlVerb == y.m_sqlVerb && x.m_returnValue == y.m_returnValue &&
           x.m_ubeLevel == y.m_ubeLevel && x.m_isUbe == y.m_isUbe && x.JasLevel() == y.JasLevel() &&
           x.JasUser() == y.JasUser() && x.JasComponent() == y.JasComponent() &&
           x.m_owner == y.m_owner && x.m_position == y.m_position;
}

// The same entries, by position, in two lists.
template <class List>
void ExpectSameList(const List& x, const List& y, const char* what) {
    // The two models hold different entry objects, so the pointers cannot be compared; m_index
    // stands for the entry instead. Lists with indexes 3, 7 and 3, 8 are reported as different at
    // 1.
    if (x.size() != y.size()) Differs(what, x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i]->m_index != y[i]->m_index) Differs(what, i);
}

// The same tables with the same counts, and the same long statements.
void ExpectSameSql(const CSQLAnalysis& x, const CSQLAnalysis& y, const char* what) {
    if (x.m_tables.size() != y.m_tables.size()) Differs(what, x.m_tables.size());
    for (std::size_t i = 0; i < x.m_tables.size(); ++i) {
        const CSQLAnalysis::CSQLTable& u = x.m_tables[i];
        const CSQLAnalysis::CSQLTable& v = y.m_tables[i];
        // Tables are matched by position, so the same tables in another order count as a
        // difference.
        if (u.m_name != v.m_name || u.m_selects != v.m_selects || u.m_inserts != v.m_inserts ||
            u.m_updates != v.m_updates || u.m_deletes != v.m_deletes)
            Differs(what, i);
    }
    ExpectSameList(x.m_longStatements, y.m_longStatements, what);
}

// The same functions with the same instances, and the same long calls.
void ExpectSameBsfn(const CBSFNAnalysis& x, const CBSFNAnalysis& y, const char* what) {
    if (x.m_functions.size() != y.m_functions.size()) Differs(what, x.m_functions.size());
    for (const auto& [name, f] : x.m_functions) {
        // Functions are matched by name, unlike the tables above. With equal sizes, finding each
        // name of x in y is enough to show that y has no extra ones.
        const auto it = y.m_functions.find(name);
        // The end test must stay first, since the other two read through the iterator. Instances
        // are compared by number only, not one by one.
        if (it == y.m_functions.end() || it->second.m_instances.size() != f.m_instances.size() ||
            it->second.m_total != f.m_total)
            Differs(what, f.m_instances.size());
    }
    ExpectSameList(x.m_longCalls, y.m_longCalls, what);
}

// The same JAS users, numbered alike, with the same lists and analyses.
void ExpectSameUsers(const CLogModel& a, const CLogModel& b) {
    if (a.m_jasUsers.size() != b.m_jasUsers.size()) Differs("user count", a.m_jasUsers.size());
    // Both maps are walked in step. Only x is tested against its end, which works because the
    // sizes were found equal just before.
    for (auto x = a.m_jasUsers.begin(), y = b.m_jasUsers.begin(); x != a.m_jasUsers.end();
         ++x, ++y) {
        const CJASUser& u = *x->second;
        const CJASUser& v = *y->second;
        if (u.m_name != v.m_name || u.m_number != v.m_number) Differs("user", u.m_number);
        ExpectSameList(u.m_entries, v.m_entries, "user entries");
        ExpectSameList(u.m_errors, v.m_errors, "user errors");
        // A missing entry becomes -1, which no index in use equals, so null matches only null.
        const auto index = [](const CLogDetail* e) { return e == nullptr ? -1 : int(e->m_index); };
        if (index(u.m_pendingSql) != index(v.m_pendingSql) ||
            index(u.m_pendingCall) != index(v.m_pendingCall))
            Differs("user pending entries", u.m_number);
        ExpectSameSql(u.m_sqlAnalysis, v.m_sqlAnalysis, "user statements");
        ExpectSameBsfn(u.m_bsfnAnalysis, v.m_bsfnAnalysis, "user object calls");
    }
}

}  // namespace

// The first difference traps, so later ones go unreported. Sizes are compared ahead of the
// elements throughout, because the loops index both models with the size of the first.
void ExpectSameModel(const CLogModel& a, const CLogModel& b) {
    if (a.m_format != b.m_format || a.m_tabCount != b.m_tabCount ||
        a.m_messageColumn != b.m_messageColumn || a.m_headerStyle != b.m_headerStyle ||
        a.m_hasUbe != b.m_hasUbe)
        Differs("detection fields", 0);
    if (a.m_entries.size() != b.m_entries.size()) Differs("entry count", a.m_entries.size());
    for (std::size_t i = 0; i < a.m_entries.size(); ++i)
        if (!SameEntry(*a.m_entries[i], *b.m_entries[i])) Differs("entry", i);
    ExpectSameList(a.m_timingGaps, b.m_timingGaps, "timing gaps");
    if (a.m_processes.size() != b.m_processes.size()) Differs("process count", 0);
    // Processes and threads are paired by position, so the two loads must also file them in the
    // same order.
    for (std::size_t p = 0; p < a.m_processes.size(); ++p) {
        const CProcess& x = *a.m_processes[p];
        const CProcess& y = *b.m_processes[p];
        if (x.m_pid != y.m_pid || x.m_start != y.m_start || x.m_end != y.m_end)
            Differs("process", p);
        ExpectSameList(*x.m_errors, *y.m_errors, "process errors");
        if (x.m_threads.size() != y.m_threads.size()) Differs("thread count", p);
        for (std::size_t t = 0; t < x.m_threads.size(); ++t) {
            const CThread& u = *x.m_threads[t];
            const CThread& v = *y.m_threads[t];
            if (u.m_tid != v.m_tid || u.m_start != v.m_start || u.m_end != v.m_end)
                Differs("thread", t);
            ExpectSameList(u.m_entries, v.m_entries, "thread entries");
            ExpectSameList(*u.m_errors, *v.m_errors, "thread errors");
        }
    }
    ExpectSameUsers(a, b);
}

// On false, `in` is untouched. On true, in.log is a view into `data`, so the input buffer must
// outlive every use of it.
bool ReadInput(const std::uint8_t* data, std::size_t size, FuzzInput& in) {
    if (size < kPrefix) return false;
    // Gives 0 to 3. For the column below, a second byte of 3 gives 111, while any even byte gives
    // 0.
    in.tabCount = data[0] % 4;
    // Odd values set a message column, some of them beyond the longest raw line.
    in.messageColumn = (data[1] & 1) != 0 ? data[1] * 37 : 0;
    // The third byte is a set of bits: bit 0 is the header style, bit 1 turns the pid filter on,
    // bits 2 and 3 choose the threshold and bit 4 turns cache analysis off. For example 0x16 gives
    // style 0, the filter from the fourth byte, threshold 0.0 and no cache analysis.
    in.headerStyle = data[2] & 1;
    in.pidFilter = (data[2] & 2) != 0 ? data[3] : 0;
    // Four values, one for each result of the two-bit index below.
    static constexpr float kThresholds[] = {1.0f, 0.0f, 0.5f, 2.0f};
    in.settings.m_threshold = kThresholds[(data[2] >> 2) & 3];
    in.settings.m_cacheAnalysis = (data[2] & 0x10) == 0;
    in.log = std::string_view(reinterpret_cast<const char*>(data) + kPrefix, size - kPrefix);
    return true;
}

// Leaves out in.settings, which the callers pass to the model's constructor, and m_format, which
// they set themselves.
void Prepare(CLogModel& doc, const FuzzInput& in) {
    doc.m_tabCount = in.tabCount;
    doc.m_messageColumn = in.messageColumn;
    doc.m_headerStyle = in.headerStyle;
    doc.m_pidFilter = in.pidFilter;
}

// The pieces are views into `text`. CR and LF each end a line, so "a\r\nb" gives "a", an empty
// piece and "b".
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text[i] != '\r' && text[i] != '\n' && i - start < LineReader::kMaxLine)
            continue;
        // Empty pieces are kept between terminators but not at the end of the text: "a\n" gives
        // only "a".
        if (!end || i > start) lines.push_back(text.substr(start, i - start));
        // A terminator is skipped, but a cut at the length limit starts the next piece at the
        // current character, so no text is lost.
        start = (!end && (text[i] == '\r' || text[i] == '\n')) ? i + 1 : i;
    }
    return lines;
}

void WalkModel(const CLogModel& doc) {
    std::uint64_t sum = 0;
    for (const CLogDetail* e : doc.m_entries) {
        CheckEntry(doc, e);
        sum += Touch(e->m_message) + Touch(e->m_threadName) + Touch(e->EventText()) +
               Touch(e->SqlTable()) + Touch(e->JasLevel()) + Touch(e->JasUser()) +
               Touch(e->JasComponent()) + Touch(e->Month().view());
        // A return value is a single digit for every entry, whatever its kind.
        Check(e->m_returnValue >= 0 && e->m_returnValue <= 9);
    }
    for (const auto& process : doc.m_processes) {
        for (const CLogDetail* e : *process->m_errors)
            CheckEntry(doc, e);
        for (const auto& thread : process->m_threads) {
            // The lookup must give back this very object, so two threads with the same tid in one
            // process would trap here.
            Check(process->FindThread(thread->m_tid) == thread.get());
            Check(thread->m_pid == process->m_pid);
            for (const CLogDetail* e : thread->m_entries) {
                CheckEntry(doc, e);
                Check(e->m_pid == process->m_pid && e->m_tid == thread->m_tid);
            }
            for (const CLogDetail* e : *thread->m_errors)
                CheckEntry(doc, e);
            if (thread->m_lastSql != nullptr) CheckEntry(doc, thread->m_lastSql);
        }
    }
    for (const CLogDetail* e : doc.m_timingGaps) {
        CheckEntry(doc, e);
        // Only entries with a real gap belong in this list; a zero gap traps.
        Check(e->m_gap > 0.0f);
    }
    for (const auto& [name, user] : doc.m_jasUsers) {
        sum += Touch(name);
        for (const CLogDetail* e : user->m_entries)
            CheckEntry(doc, e);
        for (const CLogDetail* e : user->m_errors)
            CheckEntry(doc, e);
        if (user->m_pendingSql != nullptr) CheckEntry(doc, user->m_pendingSql);
        if (user->m_pendingCall != nullptr) CheckEntry(doc, user->m_pendingCall);
    }
    g_sink = g_sink + sum;
}

namespace {

void CheckLane(const CLogModel& doc, std::span<CLogDetail* const> entries) {
    if (entries.empty()) return;
    // The clock entry's place in the thread or user list is turned into its index in the whole
    // model, which is what the time lookup works on. The one time returned becomes the start of
    // the lane.
    const std::uint32_t index[] = {entries[CSpanLane::ClockEntry(entries)]->m_index};
    const std::uint64_t start = TimelineTimesAt(doc.m_entries, index)[0];
    const CSpanLane lane = CSpanLane::Build({doc.m_format, doc.m_hasUbe}, entries, start);
    // The spans still open at each depth, outermost first.
    std::vector<const CSpan*> open;
    for (const CSpan& s : lane.Spans()) {
        Check(lane.Start() <= s.m_start && s.m_start <= s.m_end && s.m_end <= lane.End());
        Check(s.m_entry < entries.size());
        Check(s.m_endEntry == CSpan::kNone || s.m_endEntry < entries.size());
        // A span may go at most one level deeper than the one before it. This also means the
        // resize below can only shrink the list; growing it would add null pointers that the next
        // loop reads through.
        Check(s.m_depth <= open.size());
        open.resize(s.m_depth);
        // Checks against every enclosing span, not just the nearest. An outer span must also begin
        // at an earlier entry, even when the times are equal.
        for (const CSpan* outer : open)
            Check(outer->m_entry < s.m_entry && outer->m_start <= s.m_start &&
                  s.m_end <= outer->m_end);
        open.push_back(&s);
    }
    // Siblings follow each other: one ends before the next of its depth starts.
    std::vector<std::uint64_t> lastEnd;
    for (const CSpan& s : lane.Spans()) {
        if (s.m_depth < lastEnd.size()) Check(lastEnd[s.m_depth] <= s.m_start);
        // Drops the ends of deeper levels, so children of a new parent are not compared with those
        // of the previous one. With depths 0, 1, 0, 1 the last span has no earlier sibling and is
        // not compared.
        lastEnd.resize(s.m_depth + 1);
        lastEnd[s.m_depth] = s.m_end;
    }
    for (const CSpanMark& m : lane.Marks())
        Check(m.m_entry < entries.size() && lane.Start() <= m.m_time && m.m_time <= lane.End());
}

}  // namespace

void CheckSpans(const CLogModel& doc) {
    for (const auto& process : doc.m_processes)
        for (const auto& thread : process->m_threads)
            CheckLane(doc, thread->m_entries);
    // Users are reached by number here, while WalkModel reaches them by name.
    for (const CJASUser* user : doc.m_usersByNumber)
        CheckLane(doc, user->m_entries);
}

}  // namespace sondar::fuzz
