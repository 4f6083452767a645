// The trace of one node of a log: a process, a thread or a JAS user gives the
// events the whole log's trace gives it, with the same ids, times, line
// numbers and sort indexes, and its process' counters over its own lanes.

#include <gtest/gtest.h>

#include <string>

#include "export/Output.h"
#include "export/TraceWriter.h"
#include "load/SondarDoc.h"

namespace sondar {
namespace {

// Loads one fixture into the caller's document and hands back that document's model. The model
// belongs to `doc`, so each test declares `doc` first and keeps it in scope for as long as it uses
// the model or a process, thread or user taken from it.
const CLogModel& Loaded(CSondarDoc& doc, const char* fixture) {
    doc.m_logPath = std::string(SONDAR_FIXTURES) + "/" + fixture;
    // An ASSERT macro returns without a value and so can't be used in a function that returns a
    // reference. A failed load is therefore recorded here and the test runs on, which is why the
    // callers assert on what they find before they index or dereference it.
    EXPECT_TRUE(doc.LoadLog());
    return doc.Model();
}

// The field set in `node` picks the part of the log to write, and a `node` with none set gives the
// trace of the whole log. The text is collected in memory, so it can be compared byte for byte,
// spacing and event order included.
std::string TraceOf(const CLogModel& model, TraceNode node) {
    Output out;
    WriteTrace(model, out, {}, node);
    return out.TakeText();
}

// Opens with a newline and no comma: events are separated by ",\n", so the last one ends bare
// before the closing bracket.
constexpr const char* kEnd = "\n], \"displayTimeUnit\": \"ms\"}\n";

// Event times are microseconds of the day: 10:00:01.500000 is 36,001.5 seconds, written as
// 36001500000.
TEST(TraceNode, KernelProcessAndThread) {
    CSondarDoc doc;
    const CLogModel& model = Loaded(doc, "trace-nodes.log");
    // Stops the test before the indexing below could run past the end of the list.
    ASSERT_EQ(model.m_processes.size(), 2u);
    // Positions matter here: the process at index 1 is expected with sort index 1, and so is the
    // thread at index 1 of this process.
    const CProcess& first = *model.m_processes[0];
    const CProcess& second = *model.m_processes[1];
    ASSERT_EQ(first.m_threads.size(), 2u);

    // The second process keeps its sort index; the first process' lanes and
    // counters are left out.
    EXPECT_EQ(
        TraceOf(model, {.process = &second}),
        std::string(
            "{\"traceEvents\": [\n"
            R"j(    {"name": "process_name", "cat": "__metadata", "ph": "M", "ts": 0, "pid": 200, "args": {"name": "Process 200"}},)j"
            "\n"
            R"j(    {"name": "process_sort_index", "cat": "__metadata", "ph": "M", "ts": 0, "pid": 200, "args": {"sort_index": 1}},)j"
            "\n"
            R"j(    {"name": "thread_name", "cat": "__metadata", "ph": "M", "ts": 0, "pid": 200, "tid": 7, "args": {"name": "WRK:Batch"}},)j"
            "\n"
            R"j(    {"name": "thread_sort_index", "cat": "__metadata", "ph": "M", "ts": 0, "pid": 200, "tid": 7, "args": {"sort_index": 0}},)j"
            "\n"
            R"j(    {"name": "Batch", "cat": "bsfn", "ph": "X", "ts": 36001500000, "dur": 400000, "pid": 200, "tid": 7, "args": {"line": 8, "entry": 7, "clock": "10:00:01.500000", "function": "Batch", "level": 1, "user": "JDE", "application": "R01", "version": "XJDE0001", "returnValue": 0}})j") +
            kEnd);

    // The second thread of the first process: its lane keeps sort index 1,
    // and the process' counters count its statement and error only, on its tid.
    EXPECT_EQ(
        TraceOf(model, {.thread = first.m_threads[1].get()}),
        std::string(
            "{\"traceEvents\": [\n"
            R"j(    {"name": "process_name", "cat": "__metadata", "ph": "M", "ts": 0, "pid": 100, "args": {"name": "Process 100"}},)j"
            "\n"
            R"j(    {"name": "process_sort_index", "cat": "__metadata", "ph": "M", "ts": 0, "pid": 100, "args": {"sort_index": 0}},)j"
            "\n"
            R"j(    {"name": "thread_name", "cat": "__metadata", "ph": "M", "ts": 0, "pid": 100, "tid": 2, "args": {"name": "WRK:Other"}},)j"
            "\n"
            R"j(    {"name": "thread_sort_index", "cat": "__metadata", "ph": "M", "ts": 0, "pid": 100, "tid": 2, "args": {"sort_index": 1}},)j"
            "\n"
            R"j(    {"name": "UPDATE PRODDTA.F4211", "cat": "sql", "ph": "X", "ts": 36001300000, "dur": 100000, "pid": 100, "tid": 2, "args": {"line": 6, "entry": 5, "clock": "10:00:01.300000", "statement": "UPDATE PRODDTA.F4211 SET SDNXTR = 560 WHERE ( SDDOCO = 1042 )", "table": "PRODDTA.F4211", "unclosed": true}},)j"
            "\n"
            R"j(    {"name": "Error", "cat": "error", "ph": "i", "ts": 36001400000, "s": "t", "pid": 100, "tid": 2, "args": {"line": 7, "entry": 6, "clock": "10:00:01.400000", "message": "ERROR: record locked"}},)j"
            "\n"
            R"j(    {"name": "SQL statements", "cat": "sql", "ph": "C", "ts": 36001000000, "pid": 100, "tid": 2, "args": {"per second": 1}},)j"
            "\n"
            R"j(    {"name": "SQL statements", "cat": "sql", "ph": "C", "ts": 36002000000, "pid": 100, "tid": 2, "args": {"per second": 0}},)j"
            "\n"
            R"j(    {"name": "Errors", "cat": "error", "ph": "C", "ts": 36001000000, "pid": 100, "tid": 2, "args": {"per second": 1}},)j"
            "\n"
            R"j(    {"name": "Errors", "cat": "error", "ph": "C", "ts": 36002000000, "pid": 100, "tid": 2, "args": {"per second": 0}})j") +
            kEnd);

    // A process is the whole trace's part for it, counters over both threads included.
    const std::string whole = TraceOf(model, {});
    const std::string process = TraceOf(model, {.process = &first});
    // The match starts at the separator before process 200's first event, so the text in front of
    // it ends with process 100's last event and no trailing comma. This relies on the whole trace
    // writing everything of process 100, counters included, ahead of process 200.
    const std::size_t cut = whole.find(
        ",\n    {\"name\": \"process_name\", \"cat\": \"__metadata\", "
        "\"ph\": \"M\", \"ts\": 0, \"pid\": 200");
    // Without a match, substr would return the whole trace and the comparison below would fail
    // with a misleading difference.
    ASSERT_NE(cut, std::string::npos);
    // The cut also drops the closing text, so it is added back to make a complete trace again.
    EXPECT_EQ(process, whole.substr(0, cut) + kEnd);
}

// User lanes all sit under one process, pid 1, named "JAS". PSFT is the only lane written here yet
// is expected with tid 3 and sort index 2, so numbering lanes afresh for a single node would fail
// this test.
TEST(TraceNode, JasUserKeepsItsThreadId) {
    CSondarDoc doc;
    const CLogModel& model = Loaded(doc, "jas-two-users.log");
    const CJASUser* psft = nullptr;
    // Finds the user by name, whatever its position; if two shared the name, the last would be
    // taken.
    for (const CJASUser* user : model.m_usersByNumber)
        if (user->m_name == "PSFT") psft = user;
    // A null user would leave the node with nothing set, which asks for the whole log's trace
    // instead of one user's.
    ASSERT_NE(psft, nullptr);
    EXPECT_EQ(
        TraceOf(model, {.user = psft}),
        std::string(
            "{\"traceEvents\": [\n"
            R"j(    {"name": "process_name", "cat": "__metadata", "ph": "M", "ts": 0, "pid": 1, "args": {"name": "JAS"}},)j"
            "\n"
            R"j(    {"name": "process_sort_index", "cat": "__metadata", "ph": "M", "ts": 0, "pid": 1, "args": {"sort_index": 0}},)j"
            "\n"
            R"j(    {"name": "thread_name", "cat": "__metadata", "ph": "M", "ts": 0, "pid": 1, "tid": 3, "args": {"name": "PSFT"}},)j"
            "\n"
            R"j(    {"name": "thread_sort_index", "cat": "__metadata", "ph": "M", "ts": 0, "pid": 1, "tid": 3, "args": {"sort_index": 2}},)j"
            "\n"
            R"j(    {"name": "DecimalsTriggerGetbyCOCRCD", "cat": "bsfn", "ph": "X", "ts": 59893500000, "dur": 750000, "pid": 1, "tid": 3, "args": {"entry": 5, "clock": "16:38:13.500000", "function": "DecimalsTriggerGetbyCOCRCD", "message": "Object Called: B1100007.DecimalsTriggerGetbyCOCRCD"}})j") +
            kEnd);
}

}  // namespace
}  // namespace sondar
