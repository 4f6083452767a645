/*
 * Makes up the messages of a thread, one episode at a time, and leaves them in that thread's queue
 * for the caller to write out. An episode is picked by weight; event rules start calls and table
 * I/O, and Call and Body invoke each other to nest business functions. Messages are queued in the
 * order they are made, so whatever is queued between an opening and a closing line appears nested
 * inside it. The steps share one random source, so an extra draw in one of them shifts what
 * follows for the other threads too.
 */
#include "KernelStory.h"

#include <array>

#include "LogWriter.h"
#include "SqlBuilder.h"

namespace sondar::gen {
namespace {

using namespace std::string_view_literals;

// Body starts no further call at this level, which bounds the recursion and the BSFNLevel printed.
constexpr int kMaxLevel = 6;

// The precision of "%.*s" must be an int, while size() is wider. The precision is needed because a
// string_view need not end in a null character.
int Len(std::string_view s) {
    return static_cast<int>(s.size());
}

}  // namespace

// Messages that begin with "Entering JDB" stand right after the tab: a blank
// between them would make format detection take a fixed message column instead.
void KernelStory::NextEpisode(KernelThread& t) {
    // The session start is an episode of its own and takes no random draw; the first weighted pick
    // comes when the queue has run empty again.
    if (!t.started) {
        t.started = true;
        Say(t, "Entering JDB_InitUser with (MANUAL commit mode)");
        Say(t, Printed("Exiting JDB_InitUser with Success(UserID = %.*s)", Len(t.user),
                       t.user.data()));
        return;
    }
    // The percentages below which a pick is an event rule, a call, table I/O,
    // cache work and an error; the rest is miscellany.
    static constexpr std::array<int, 5> kMixed = {45, 80, 90, 95, 97};
    // The limits are cumulative: here 15% event rules, 15% calls, 64% table I/O, 3% cache work and
    // 3% errors. With the last limit at 100 no pick from 0 to 99 reaches Misc, though Body can
    // still call it.
    static constexpr std::array<int, 5> kSql = {15, 30, 94, 97, 100};
    const auto& below = m_sqlHeavy ? kSql : kMixed;
    const int pick = m_rng.Between(0, 99);
    if (pick < below[0])
        EventRule(t);
    else if (pick < below[1])
        Call(t, 1, "Level 1", m_rng.Pick(BusinessFunctions()));
    else if (pick < below[2])
        TableIo(t);
    else if (pick < below[3])
        Cache(t);
    else if (pick < below[4])
        Error(t);
    else
        Misc(t);
}

// Queues a whole call: the opening line, IN parameters, the body with its nested calls, OUT
// parameters and the return value. The caller is "Level 1" for an outermost call, else the name of
// the enclosing function.
void KernelStory::Call(KernelThread& t, int level, std::string_view caller, std::string_view bsfn) {
    const Application& a = *t.app;
    Say(t, Printed(" Calling Business function %.*s from %.*s for %.*s. Application Name [%.*s], "
                   "Version [%.*s] (BSFNLevel = %d) ",
                   Len(bsfn), bsfn.data(), Len(caller), caller.data(), Len(t.user), t.user.data(),
                   Len(a.program), a.program.data(), Len(a.version), a.version.data(), level));
    const auto params = Parameters();
    const int count = m_sqlHeavy ? m_rng.Between(6, 16) : m_rng.Between(2, 9);
    // Takes neighbouring parameters from a random start and wraps at the end: of 40 entries, a
    // start at 38 with a count of 4 gives 38, 39, 0 and 1. Names repeat within a call only if the
    // table has fewer entries than the count.
    const auto first = m_rng.Below(static_cast<std::uint32_t>(params.size()));
    std::vector<ParamValue> values;
    for (int i = 0; i < count; ++i) {
        const Parameter& p = params[(first + static_cast<std::uint32_t>(i)) % params.size()];
        values.push_back({&p, Value(p)});
    }
    // The same list is printed again as OUT after the body, with about a fifth of the values
    // redrawn, so names and numbering match between the two.
    ParamLines(t, "IN", values);
    Body(t, level, bsfn);
    for (auto& v : values)
        if (m_rng.Percent(20)) v.value = Value(*v.param);
    ParamLines(t, "OUT", values);
    // Drawn independently of the body: a call with an error inside may still return 0.
    const int rv = m_rng.Percent(92) ? 0 : m_rng.Between(1, 2);
    Say(t, Printed(" Return value is %d for %.*s. (BSFNLevel = %d) ", rv, Len(bsfn), bsfn.data(),
                   level));
}

void KernelStory::Body(KernelThread& t, int level, std::string_view bsfn) {
    const int steps = level == 1 ? m_rng.Between(2, 5) : m_rng.Between(0, 3);
    for (int i = 0; i < steps; ++i) {
        // The chance of nesting falls with depth: 38% per step at level 1, 31% at level 2, down to
        // 10% at level 5. Together with the possibly empty bodies below level 1 this keeps the
        // call trees small.
        if (level < kMaxLevel && m_rng.Percent(45 - 7 * level)) {
            Call(t, level + 1, bsfn, m_rng.Pick(BusinessFunctions()));
            continue;
        }
        const int pick = m_rng.Between(0, 99);
        if (pick < 60)
            TableIo(t);
        else if (pick < 80)
            Cache(t);
        else if (pick < 95)
            Misc(t);
        else
            Error(t);
    }
}

// Numbering restarts at 1 for each list. Names are padded to 32 columns, but a longer one is
// printed whole, since the precision is its full length.
void KernelStory::ParamLines(KernelThread& t, const char* direction,
                             const std::vector<ParamValue>& values) {
    int n = 0;
    for (const auto& v : values)
        Say(t, Printed(" %s->[%3d] %-32.*s [%s] ", direction, ++n, Len(v.param->name),
                       v.param->name.data(), v.value.c_str()));
}

std::string KernelStory::Value(const Parameter& p) {
    switch (p.kind) {
        case 'm':
            // The second draw sees only the remaining 70%, so zero comes up in 30% of cases, and
            // whole numbers and four-decimal amounts in 35% each.
            if (m_rng.Percent(30)) return "0";
            if (m_rng.Percent(50)) return std::to_string(m_rng.Between(1, 999999));
            return Printed("%d.%04d", m_rng.Between(0, 99999), m_rng.Between(0, 9999));
        case 'c':
            // Below(6) matches the six characters of the literal; change both together. An empty
            // value shows up as "[]" in the parameter line.
            return m_rng.Percent(40) ? "" : std::string(1, "01YN12"[m_rng.Below(6)]);
        case 'j':
            // Stopping at day 28 keeps the date valid in every month, February included.
            return Printed("%d/%02d/20%02d", m_rng.Between(1, 12), m_rng.Between(1, 28),
                           m_rng.Between(10, 24));
        default:
            return std::string(m_rng.Pick(Words()));
    }
}

void KernelStory::TableIo(KernelThread& t) {
    const SqlStatement s = m_sqlHeavy ? MakeLongStatement(m_rng) : MakeStatement(m_rng, false);
    const std::string_view table = s.table->name;
    // Drawn once and kept, so that an open line gets its matching close line at the end.
    const bool openClose = m_rng.Percent(50);
    // The four verbs tested or expected here are six letters each, so six characters tell them
    // apart. The view points into s.text, which has to stay unchanged until the last comparison.
    const std::string_view verb = std::string_view(s.text).substr(0, 6);
    if (openClose) {
        Say(t, Printed("Entering JDB_OpenTable(Table = %.*s)", Len(table), table.data()));
        Say(t,
            Printed(" Exiting JDB_OpenTable(Table = %.*s) with Success", Len(table), table.data()));
    }
    std::string_view api = "JDB_FetchKeyed";
    if (verb == "UPDATE")
        api = "JDB_UpdateTable";
    else if (verb == "INSERT")
        api = "JDB_InsertTable";
    else if (verb == "DELETE")
        api = "JDB_DeleteTable";
    else if (m_rng.Percent(40))
        api = "JDB_SelectKeyed";
    Say(t, Printed("Entering %.*s(Table = %.*s)", Len(api), api.data(), Len(table), table.data()));
    if (m_rng.Percent(15))
        Say(t, Printed(" ORACLE DBInitRequest conn=%08X requ=%08X (prod) new",
                       static_cast<unsigned>(m_rng.Next()), static_cast<unsigned>(m_rng.Next())));
    Say(t, " " + s.text + " ");
    Say(t, " Exiting DBPerformRequest with Success");
    // A select through JDB_SelectKeyed gets a separate JDB_Fetch line before its result, while
    // JDB_FetchKeyed goes straight to it. About 15% of selects find no record.
    if (verb == "SELECT") {
        if (api == "JDB_SelectKeyed")
            Say(t, Printed("Entering JDB_Fetch(Table = %.*s)", Len(table), table.data()));
        Say(t, m_rng.Percent(85) ? " Fetched the record "
                                 : Printed(" Exiting JDB_Fetch with no data (Table = %.*s)",
                                           Len(table), table.data()));
    } else {
        Say(t, Printed(" Exiting %.*s with Success(Table = %.*s)", Len(api), api.data(), Len(table),
                       table.data()));
    }
    if (openClose) {
        Say(t, Printed("Entering JDB_CloseTable(Table = %.*s)", Len(table), table.data()));
        Say(t, Printed(" Exiting JDB_CloseTable(Table = %.*s) with Success", Len(table),
                       table.data()));
    }
}

// The caller keeps the record and cursor counts and passes them as they stand after the operation.
// Cchs depends on the thread id alone, so it stays the same for a thread: id 1700 gives 3 + 6 = 9.
void KernelStory::CacheCompletion(KernelThread& t, std::uint32_t handle, std::string_view instance,
                                  int recs, int curs, std::string_view what) {
    Say(t, Printed("     hCache:[%08X] Nm:[%.*s] Recs:%d Curs:%d Hnds:1 Cchs:%d %.*s ", handle,
                   Len(instance), instance.data(), recs, curs, 3 + static_cast<int>(t.tid % 11),
                   Len(what), what.data()));
}

void KernelStory::Cache(KernelThread& t) {
    const std::string name = Printed("%uB%d", t.jobNumber, m_rng.Between(4000000, 4299999));
    const std::string instance = "0" + name;
    // The mask clears the top and the lowest four bits, so the handle looks like an aligned
    // address: 0x12345678 becomes 0x02345670.
    const auto handle = static_cast<std::uint32_t>(m_rng.Next() & 0x0FFFFFF0u);
    const std::string_view source = m_rng.Pick(SourceFiles());
    int recs = 0;
    Say(t, Printed(" Entering jdeCacheInit - Name:[%s] ", name.c_str()));
    if (m_rng.Percent(70)) {
        Say(t, Printed(" Created new cache - hCache:[%08X]", handle));
        CacheCompletion(t, handle, instance, recs, 0, "INIT new");
    } else {
        // A found cache already holds records, whereas a new one starts from 0.
        recs = m_rng.Between(1, 20);
        Say(t, Printed("    Found existing cache, total references:[%d] ", m_rng.Between(2, 9)));
        CacheCompletion(t, handle, instance, recs, 0, "INIT exist");
    }
    for (int i = m_rng.Between(0, 4); i > 0; --i) {
        Say(t, "     Entering jdeCacheAdd");
        // Counted up before printing: three adds to a new cache report Recs 1, 2 and 3.
        CacheCompletion(t, handle, instance, ++recs, 0, "ADD");
    }
    if (m_rng.Percent(70)) {
        const auto cursor = static_cast<std::uint32_t>(m_rng.Next() & 0x0FFFFFF8u);
        Say(t, Printed(" Entering jdeCacheOpenCursor (Called by: %.*s line %d) ", Len(source),
                       source.data(), m_rng.Between(80, 2400)));
        Say(t, Printed("    Open Cursor Success                     hCursor:[%08X] hCache:[%08X] ",
                       cursor, handle));
        // Curs is 1 from here until the cursor is closed, which brings it back to 0.
        CacheCompletion(t, handle, instance, recs, 1, "CURS open");
        for (int i = m_rng.Between(1, 3); i > 0; --i) {
            Say(t, Printed(" Entering jdeCacheFetchPosition                     hCursor:[%08X] ",
                           cursor));
            if (m_rng.Percent(90)) CacheCompletion(t, handle, instance, recs, 1, "FTCH pos");
        }
        if (m_rng.Percent(20)) {
            Say(t, Printed(" Entering jdeCacheUpdate                     hCursor:[%08X] ", cursor));
            CacheCompletion(t, handle, instance, recs, 1, "UPD");
        }
        // A new cache without adds is still empty here; the test keeps the count from going below
        // zero.
        if (recs > 0 && m_rng.Percent(15)) {
            Say(t, Printed(" Entering jdeCacheDelete                     hCursor:[%08X] ", cursor));
            CacheCompletion(t, handle, instance, --recs, 1, "DEL");
        }
        Say(t, Printed(" Entering jdeCacheCloseCursor                     hCursor:[%08X] "
                       "hCache:[%08X] ",
                       cursor, handle));
        CacheCompletion(t, handle, instance, recs, 0, "CURS close");
    }
    // About 40% of the episodes leave the cache without a terminate line.
    if (m_rng.Percent(60)) {
        const bool all = m_rng.Percent(5);
        Say(t, all ? " Entering jdeCacheTerminateAll " : " Entering jdeCacheTerminate ");
        CacheCompletion(t, handle, instance, recs, 0, all ? "TERM all" : "TERM one");
    }
}

// Event and form are drawn once, so the Beginning and Finished lines name the same pair around one
// to three calls or table operations.
void KernelStory::EventRule(KernelThread& t) {
    const std::string_view event = m_rng.Pick(Events());
    const std::string_view form = t.app->form;
    Say(t, Printed("RT: >>>Beginning ER:\t%.*s\tForm: %.*s\t", Len(event), event.data(), Len(form),
                   form.data()));
    for (int i = m_rng.Between(1, 3); i > 0; --i) {
        if (m_rng.Percent(70))
            Call(t, 1, "Level 1", m_rng.Pick(BusinessFunctions()));
        else
            TableIo(t);
    }
    Say(t, Printed("RT: <<<Finished  ER:\t%.*s\tForm: %.*s\t", Len(event), event.data(), Len(form),
                   form.data()));
}

void KernelStory::Error(KernelThread& t) {
    // Drawn before the switch, even for the cases that do not print it; moving it into them would
    // change the random sequence.
    const std::string_view table = m_rng.Pick(Tables()).name;
    switch (m_rng.Between(0, 5)) {
        case 0:
            // "%s" needs a terminated string, hence the copy; the temporary lives until Printed
            // has returned.
            Say(t, Printed("ERROR INFO JDEERR - ID= 0, Error= %04d - %s, Line= %d",
                           m_rng.Between(1, 4999), std::string(m_rng.Pick(SourceFiles())).c_str(),
                           m_rng.Between(40, 3000)));
            break;
        case 1:
            Say(t, "JDB9900401 - Failed to initialize DB connection");
            break;
        case 2:
            Say(t, Printed("JDB3100001 - Failed to get valid table name for %.*s", Len(table),
                           table.data()));
            break;
        case 3:
            Say(t, Printed(" OCI0000141 - Error - ORA-00001: unique constraint (PRODDTA.%.*s_PK) "
                           "violated",
                           Len(table), table.data()));
            Say(t, Printed(" JDB3100060 - Failed to perform Insert in %.*s", Len(table),
                           table.data()));
            break;
        case 4:
            // The name has the shape Cache gives its names, the job number, "B" and seven digits,
            // so it looks like one of this thread's own caches.
            Say(t, Printed(" CAC0001025 - jdeCacheInit failed, cache %uB4200310 is locked",
                           t.jobNumber));
            break;
        default:
            Say(t, Printed(" JDB_Fetch failed for table %.*s, no record found", Len(table),
                           table.data()));
            break;
    }
}

void KernelStory::Misc(KernelThread& t) {
    switch (m_rng.Between(0, 3)) {
        case 0:
            // Uses the thread's own pid, the one the log header shows for the same line.
            Say(t, Printed(" Entering jdeGetCallStack: PID=%u ", t.pid));
            Say(t, Printed(" Exiting jdeGetCallStack (succeeded): PID=%u", t.pid));
            break;
        case 1:
            Say(t, " Entering jdeCloseDictionary ");
            Say(t, " Exited jdeCloseDictionary with DDType 0 ");
            break;
        case 2: {
            const std::string_view api = m_rng.Pick(JdbFunctions());
            Say(t, Printed("Entering %.*s", Len(api), api.data()));
            Say(t, Printed(" Exiting %.*s with Success", Len(api), api.data()));
            break;
        }
        default: {
            const std::string_view bsfn = m_rng.Pick(BusinessFunctions());
            // Stands alone: no line that begins such a dump is queued.
            Say(t, Printed(" End dumping data structure for business function %.*s ", Len(bsfn),
                           bsfn.data()));
            break;
        }
    }
}

}  // namespace sondar::gen
