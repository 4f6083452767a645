/*
 * Makes up the text of a debug trace and queues it as messages, one episode at a time. NextEpisode
 * draws a number and hands over to a private builder, which appends lines to the given thread's
 * queue. Builders nest: an event rule wraps a call, and a call holds SQL and sometimes a deeper
 * call. Nothing is written to a file here; the caller takes messages from the front of the queue.
 * Random choices go through Below and its one generator, so adding or moving a draw changes the
 * text that follows for the same seed.
 */
#include "TraceStory.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace sondar::jdesim {
namespace {

// Call uses a row's name and program together. Sql draws a row of its own for the table, so the
// table need not match the function being called.
struct Function {
    const char* name;
    const char* program;
    const char* table;
};

constexpr std::array<Function, 6> kFunctions = {{
    {"F4211FSBeginDoc", "P4210", "F4211"},
    {"GetNextUniqueKeyID", "P4210", "F0002"},
    {"VerifyAndGetAddressBook", "P01012", "F0101"},
    {"GetItemMasterDescUOM", "P4101", "F4101"},
    {"CalculateTaxAmounts", "P4210", "F4008"},
    {"F0911FSEditLine", "P0911", "F0911"},
}};

// Call reads the first two to four entries by index, so its upper limit must stay within this
// array.
constexpr std::array<const char*, 5> kParams = {"mnCMJobNumber", "cCMDocAction", "szCMComputerID",
                                                "mnAddressNumber", "jdTransactionDate"};
constexpr std::array<const char*, 4> kEvents = {"Post Button Clicked", "Row Exit & Changed",
                                                "Dialog is Initialized", "Grid Record is Fetched"};

}  // namespace

// vsnprintf returns the length the whole text needs, not what it stored. A text of 600 characters
// is therefore cut to the 511 that fit before the terminating null, and a negative return gives an
// empty string.
std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return n < 0 ? std::string()
                 : std::string(buffer, static_cast<std::size_t>(n) < sizeof buffer
                                           ? static_cast<std::size_t>(n)
                                           : sizeof buffer - 1);
}

// Queues at least one message on each path. TraceWriter::Write relies on that, as it reads the
// front of the queue right after this call.
void TraceStory::NextEpisode(SimThread& t, const CacheStore& caches) {
    if (!t.signedOn) {
        t.signedOn = true;
        t.messages.push_back("Entering JDB_InitUser with (MANUAL commit mode)");
        t.messages.push_back(
            Format("Exiting JDB_InitUser with Success(UserID %s)", m_user.c_str()));
        return;
    }
    // The draw is 0 to 99, so the limits below give 40% event rules, 30% direct calls, 15% SQL,
    // 11% cache use and 4% errors.
    const std::uint32_t pick = Below(100);
    if (pick < 40) {
        EventRule(t);
    } else if (pick < 70) {
        Call(t, 1);
    } else if (pick < 85) {
        Sql(t);
    } else if (pick < 96) {
        // The list must have an entry, because Below takes a remainder by its argument.
        const auto list = caches.List();
        UseCache(t, list[Below(static_cast<std::uint32_t>(list.size()))]);
    } else {
        Error(t);
    }
}

// Queues the lines in the order of a real call: inputs, work, outputs, return. A nested call is
// queued whole before the outer one's outputs, so the lines bracket properly. With a chance of one
// in three per step and a stop at level 3, a third of level 1 calls reach level 2 and a ninth
// reach level 3.
void TraceStory::Call(SimThread& t, int level) {
    const Function& f = kFunctions[Below(kFunctions.size())];
    t.messages.push_back(
        Format(" Calling Business function %s from Level %d for %s. Application "
               "Name [%s], Version [ZJDE0001] (BSFNLevel = %d) ",
               f.name, level, m_user.c_str(), f.program, level));
    // Drawn once, giving 2 to 4, so that the OUT lines repeat the parameter names of the IN lines.
    // The values are drawn afresh.
    const int params = 2 + static_cast<int>(Below(3));
    for (int i = 0; i < params; ++i)
        t.messages.push_back(Format(" IN->[%3d] %-32s [%u] ", i + 1, kParams[i], Below(1000)));
    Sql(t);
    if (level < 3 && Below(3) == 0) Call(t, level + 1);
    for (int i = 0; i < params; ++i)
        t.messages.push_back(Format(" OUT->[%3d] %-32s [%u] ", i + 1, kParams[i], Below(1000)));
    const int rv = Below(12) == 0 ? 1 : 0;
    t.messages.push_back(
        Format(" Return value is %d for %s. (BSFNLevel = %d) ", rv, f.name, level));
}

void TraceStory::Sql(SimThread& t) {
    const Function& f = kFunctions[Below(kFunctions.size())];
    const std::uint32_t key = 1000 + Below(90000);
    // One statement in four is an update; the rest are keyed fetches. The key lies between 1000
    // and 90999.
    if (Below(4) == 0) {
        t.messages.push_back(Format("Entering JDB_UpdateTable(Table = %s)", f.table));
        t.messages.push_back(
            Format(" UPDATE PRODDTA.%s SET AUDTJ = 124001 WHERE ( ID = %u ) ", f.table, key));
        t.messages.push_back(" Exiting DBPerformRequest with Success");
        t.messages.push_back(Format(" Exiting JDB_UpdateTable with Success(Table = %s)", f.table));
        return;
    }
    t.messages.push_back(Format("Entering JDB_FetchKeyed(Table = %s)", f.table));
    t.messages.push_back(
        Format(" SELECT * FROM PRODDTA.%s WHERE ( ID = %u.000000 ) ", f.table, key));
    t.messages.push_back(" Exiting DBPerformRequest with Success");
    t.messages.push_back(" Fetched the record ");
}

void TraceStory::EventRule(SimThread& t) {
    // Kept for both lines, so that the closing line names the same event as the opening one, with
    // the whole call between them.
    const char* event = kEvents[Below(kEvents.size())];
    t.messages.push_back(Format("RT: >>>Beginning ER:\t%s\tForm: W4210A\t", event));
    Call(t, 1);
    t.messages.push_back(Format("RT: <<<Finished  ER:\t%s\tForm: W4210A\t", event));
}

// The completion line the kernel writes after each cache call, naming the cache.
void TraceStory::Completion(SimThread& t, const CacheStore::Info& cache, int cursors,
                            const char* what) {
    // The handle and record count are cast to unsigned long long to match %llX and %llu. The
    // handle is padded with zeros to at least eight digits.
    t.messages.push_back(Format("    hCache:[%08llX] Nm:[0%s] Recs:%llu Curs:%d Hnds:1 Cchs:%d %s ",
                                static_cast<unsigned long long>(cache.layout->handle),
                                cache.layout->cacheName,
                                static_cast<unsigned long long>(cache.records), cursors, 4, what));
}

void TraceStory::CreateCaches(SimThread& t, const CacheStore& caches) {
    for (const CacheStore::Info& c : caches.List()) {
        t.messages.push_back(Format(" Entering jdeCacheInit - Name:[%s] ", c.layout->cacheName));
        t.messages.push_back(Format(" Created new cache - hCache:[%08llX]",
                                    static_cast<unsigned long long>(c.layout->handle)));
        Completion(t, c, 0, "INIT new");
        t.messages.push_back("     Entering jdeCacheAdd");
        Completion(t, c, 0, "ADD");
    }
}

// Only queues text and removes no records. Recs shows what the store reports at the time of this
// call.
void TraceStory::ClearCaches(SimThread& t, const CacheStore& caches) {
    for (const CacheStore::Info& c : caches.List()) {
        t.messages.push_back(" Entering jdeCacheDeleteAll ");
        Completion(t, c, 0, "DEL all");
    }
}

// Follows one cursor through its life: init, open, fetch, close. The completion lines count one
// cursor from open to fetch and none before or after.
void TraceStory::UseCache(SimThread& t, const CacheStore::Info& c) {
    // Below gives at most 0x1FFF, so the value runs from 0x09310000 to 0x0931FFF8 in steps of 8.
    // The open, fetch and close lines share it.
    const auto cursor = static_cast<unsigned>(0x09310000u + 8 * Below(0x2000));
    const auto handle = static_cast<unsigned long long>(c.layout->handle);
    t.messages.push_back(
        Format("Entering jdeCacheInit                     Name:[%s] ", c.layout->cacheName));
    t.messages.push_back(Format("    Found existing cache, total references:[%u] ", 2 + Below(6)));
    Completion(t, c, 0, "INIT exist");
    t.messages.push_back(
        Format(" Entering jdeCacheOpenCursor (Called by: b4200310.c line %u) ", 100 + Below(900)));
    t.messages.push_back(
        Format("    Open Cursor Success                     hCursor:[%08X] hCache:[%08llX] ",
               cursor, handle));
    Completion(t, c, 1, "CURS open");
    t.messages.push_back(
        Format(" Entering jdeCacheFetchPosition                     hCursor:[%08X] ", cursor));
    // An empty cache has no record to fetch, so its fetch gets no completion line.
    if (c.records > 0) Completion(t, c, 1, "FTCH pos");
    t.messages.push_back(
        Format(" Entering jdeCacheCloseCursor                     hCursor:[%08X] hCache:[%08llX] ",
               cursor, handle));
    Completion(t, c, 0, "CURS close");
}

void TraceStory::Error(SimThread& t) {
    if (Below(2) == 0)
        t.messages.push_back(Format("ERROR INFO JDEERR - ID= 0, Error= %04u - b4200310.c, Line= %u",
                                    Below(5000), 40 + Below(3000)));
    else
        t.messages.push_back("JDB3100001 - Failed to get valid table name for F4211");
}

}  // namespace sondar::jdesim
