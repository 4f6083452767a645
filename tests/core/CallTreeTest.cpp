/*
 * Loads short made-up logs through the document class, builds call trees from the entry lists of
 * one thread or several, and compares them with expected text. Loaded keeps the document, and the
 * printer turns a tree into indented lines, so one string comparison covers nesting, order, icons
 * and error marks, while the printer also checks the links between nodes. Labels, end entries,
 * lookup and the copied parameter text are then queried directly. A tree hands back pointers to
 * the document's own entries, so the Loaded object has to outlive the tree whose entries are read.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "model/CallTree.h"

namespace sondar {
namespace {

using test::KHeaderLine;
using test::KLine;
using test::LoadText;

// Holds a document together with the result of loading it. The tests assert ok before they touch
// the model, because the accessors index and dereference without checks.
struct Loaded {
    explicit Loaded(const std::string& text, float threshold = 1.0f) {
        // Set before loading: Build receives the format, the UBE flag and the entries but no
        // threshold, so a value set afterwards would not reach it as an argument.
        doc.m_options.analysis.m_threshold = threshold;
        // The result is stored because a fatal gtest assertion cannot be used in a constructor; it
        // expands to a return with a value.
        ok = LoadText(doc, text);
    }
    const CLogModel& Model() const { return doc.Model(); }
    CallTreeSource Source() const { return {Model().m_format, Model().m_hasUbe}; }
    // The indexes are positions in the model, not the process and thread numbers of the log. In
    // the UBE test below, process 0/0 is at position 1.
    const std::vector<CLogDetail*>& Thread(std::size_t p = 0, std::size_t t = 0) const {
        return Model().m_processes[p]->m_threads[t]->m_entries;
    }
    CCallTree Tree(std::size_t p = 0, std::size_t t = 0) const {
        return CCallTree::Build(Source(), Thread(p, t));
    }
    // The first entry of the document whose message begins with `start`.
    const CLogDetail* Entry(std::string_view start) const {
        // Searches in document order across all threads. Without a match the result is null, and
        // Find answers null with kNone, so a prefix meant to name an entry has to match its
        // message exactly.
        for (const CLogDetail* e : Model().m_entries)
            if (e->m_message.view().starts_with(start)) return e;
        return nullptr;
    }
    CSondarDoc doc;
    bool ok = false;
};

// One line per node, indented by depth: the icon, "!" when an error lies below,
// then the message of an entry node or the label of a group node.
void PrintNodes(const CCallTree& tree, std::uint32_t first, std::uint32_t count, int depth,
                std::string& out) {
    // Siblings occupy consecutive indexes, so a first index and a count describe a whole level. A
    // leaf has a count of 0, which ends the recursion.
    for (std::uint32_t i = first; i < first + count; ++i) {
        const CCallNode& n = tree.Node(i);
        // Row is the position among the siblings, not the index in the tree: with first = 5, node
        // 7 has row 2.
        EXPECT_EQ(tree.Row(i), i - first);
        // Roots have kNone as parent and must not be looked up. For the others, the parent has to
        // point back to the first node of this very run.
        if (n.m_parent != CCallTree::kNone) {
            EXPECT_EQ(tree.Node(n.m_parent).m_firstChild, first);
        }
        out += std::string(2 * depth, ' ') + std::to_string(n.m_icon) +
               (n.m_hasErrorBelow ? "!" : "") + " ";
        // The kind decides, not a null entry: a parameter group can carry an entry of its own and
        // would otherwise print that line in place of its label. Entry nodes print the bare
        // message because their labels may add times and durations.
        out += n.m_kind == CallNodeKind::Entry ? std::string(tree.Entry(i)->m_message.view())
                                               : tree.Label(i);
        out += '\n';
        PrintNodes(tree, n.m_firstChild, n.m_childCount, depth + 1, out);
    }
}

std::string Print(const CCallTree& tree) {
    std::string out;
    PrintNodes(tree, 0, tree.RootCount(), 0, out);
    return out;
}

std::string K(const std::string& time, const std::string& msg) {
    return KLine(time, 1200, 3400, msg);
}

// Lines of thread 1200/3400 after the header line, one {time, message} each.
std::string Body(std::initializer_list<std::pair<const char*, const char*>> lines) {
    // The header becomes entry 0 of the model, so the first line given here is m_entries[1]. The
    // tests that compare end entries by index count on this.
    std::string text = KHeaderLine();
    for (const auto& [time, message] : lines)
        text += K(time, message);
    return text;
}

// A call takes its icon from the return that closes it: 0 gives 2, 1 gives 1, and 2 or 3 gives 0.
// A return of 2 also marks the open callers above, which then show 10 in place of 2 or 11 in place
// of 1. So C's 2 turns B into 11 and A into 10, while F's 3 leaves E at a plain 2.
TEST(CallTree, ReturnsCloseTheirCallsAndMarkTheCallersOfAFailure) {
    Loaded l(Body({
        {"09:00:01.000000", "Calling A"},
        {"09:00:01.100000", "Calling B"},
        {"09:00:01.200000", "Calling C"},
        {"09:00:01.300000", "Return value is 2 for C."},
        {"09:00:01.400000", "Return value is 1 for B."},
        {"09:00:01.500000", "Calling D"},
        {"09:00:01.600000", "Return value is 3 for D."},
        // A caller marked already still has the callers below it marked.
        {"09:00:01.610000", "Calling D2"},
        {"09:00:01.620000", "Calling E2"},
        {"09:00:01.630000", "Return value is 2 for E2."},
        {"09:00:01.640000", "Return value is 0 for D2."},
        {"09:00:01.700000", "Return value is 0 for A."},
        {"09:00:02.000000", "Calling E"},
        {"09:00:02.100000", "Calling F"},
        {"09:00:02.200000", "Return value is 3 for F."},
        {"09:00:02.300000", "Return value is 0 for E."},
        {"09:00:02.400000", "Calling G"},
        {"09:00:02.500000", "Calling H"},
        {"09:00:02.600000", "Return value is 2 for H."},
        {"09:00:02.700000", "Return value is 1 for G."},
    }));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(Print(l.Tree()),
              "10! Calling A\n"
              "  11! Calling B\n"
              "    0 Calling C\n"
              "      0 Return value is 2 for C.\n"
              "    1 Return value is 1 for B.\n"
              "  0 Calling D\n"
              "    0 Return value is 3 for D.\n"
              "  10! Calling D2\n"
              "    0 Calling E2\n"
              "      0 Return value is 2 for E2.\n"
              "    2 Return value is 0 for D2.\n"
              "  2 Return value is 0 for A.\n"
              "2 Calling E\n"
              "  0 Calling F\n"
              "    0 Return value is 3 for F.\n"
              "  2 Return value is 0 for E.\n"
              "11! Calling G\n"
              "  0 Calling H\n"
              "    0 Return value is 2 for H.\n"
              "  1 Return value is 1 for G.\n");
}

// The return still gets the icon of its value, and the statement between the two opens no level:
// the second return is its sibling, not its child.
TEST(CallTree, AReturnWithNoOpenCallStaysAtTheRoot) {
    Loaded l(Body({
        {"09:00:01.000000", "Return value is 2 for X."},
        {"09:00:01.100000", "SELECT * FROM F0101"},
        {"09:00:01.200000", "Return value is 0 for Y."},
    }));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(Print(l.Tree()),
              "0 Return value is 2 for X.\n"
              "3 SELECT * FROM F0101\n"
              "2 Return value is 0 for Y.\n");
}

// With the default threshold of 1 second, the first end comes 0.1 s after the line before it and
// gets no node, yet it still closes its block, as Calling A lands at the root. The second comes 2
// s after the error and is shown as the last child of the block it closes.
TEST(CallTree, EventRuleEndsCloseTheirBlockAndShowOnlyAfterAGap) {
    const char* begin = "RT: >>>Beginning ER:\tPost Button Clicked\tForm: W4210A\t";
    const char* end = "RT: <<<Finished  ER:\tPost Button Clicked\tForm: W4210A\t";
    Loaded l(Body({
        {"09:00:01.000000", begin},
        {"09:00:01.100000", "SELECT * FROM F0101"},
        {"09:00:01.200000", "Exiting DBPerformRequest"},
        {"09:00:01.300000", end},
        {"09:00:01.400000", "Calling A"},
        {"09:00:01.500000", begin},
        {"09:00:01.600000", "ERROR: no record"},
        {"09:00:03.600000", end},  // 2 s after the error: shown
        {"09:00:03.700000", "Return value is 0 for A."},
    }));
    ASSERT_TRUE(l.ok);
    // A shown end has no icon of its own and keeps the one handled before it.
    EXPECT_EQ(Print(l.Tree()),
              "6 RT: >>>Beginning ER:\tPost Button Clicked\tForm: W4210A\t\n"
              "  3 SELECT * FROM F0101\n"
              "2 Calling A\n"
              "  6 RT: >>>Beginning ER:\tPost Button Clicked\tForm: W4210A\t\n"
              "    0 ERROR: no record\n"
              "    0 RT: <<<Finished  ER:\tPost Button Clicked\tForm: W4210A\t\n"
              "  2 Return value is 0 for A.\n");
    const CCallTree tree = l.Tree();
    // The label puts the form before the event name, although the line has them the other way
    // round, and leaves out the RT marker.
    EXPECT_EQ(tree.Label(0), "09:00:01.000000    Form:  W4210A - Post Button Clicked");
    // What ended each block: the hidden end of the first, the shown end of the second.
    EXPECT_EQ(tree.EndEntry(0), l.Model().m_entries[4]);
    // Root 1 is Calling A and its first child is the second event block. That block's end is the
    // eighth line of the body, hence entry 8 after the header.
    EXPECT_EQ(tree.EndEntry(tree.Node(1).m_firstChild), l.Model().m_entries[8]);
    EXPECT_EQ(tree.EndEntry(1), l.Model().m_entries[9]);
    // The statement ends at the first SQL end after it.
    EXPECT_EQ(tree.EndEntry(tree.Node(0).m_firstChild), l.Model().m_entries[3]);
}

// Groups are siblings and do not reopen: the IN line after the OUT line starts a second PARMS IN
// group instead of joining the first. At the root a group forms in the same way, and the SELECT
// after it becomes a root of its own.
TEST(CallTree, ParametersGatherUnderGroupsThatTheNextOtherEntryCloses) {
    Loaded l(Body({
        {"09:00:01.000000", "Calling A"},
        {"09:00:01.000001", "IN->[1] szCompany = 00001"},
        {"09:00:01.000002", "IN->[2] mnOrder = 42"},
        {"09:00:01.000003", "OUT->[1] cErrorCode = 0"},
        {"09:00:01.000004", "IN->[3] szAfter = x"},
        {"09:00:01.100000", "Return value is 0 for A."},
        {"09:00:01.200000", "OUT->[1] cAtTheRoot = 1"},
        {"09:00:01.300000", "SELECT * FROM F0101"},
    }));
    ASSERT_TRUE(l.ok);
    const CCallTree tree = l.Tree();
    EXPECT_EQ(Print(tree),
              "2 Calling A\n"
              "  4 PARMS IN\n"
              "    4 IN->[1] szCompany = 00001\n"
              "    4 IN->[2] mnOrder = 42\n"
              "  5 PARMS OUT\n"
              "    5 OUT->[1] cErrorCode = 0\n"
              "  4 PARMS IN\n"
              "    4 IN->[3] szAfter = x\n"
              "  2 Return value is 0 for A.\n"
              "5 PARMS OUT\n"
              "  5 OUT->[1] cAtTheRoot = 1\n"
              "3 SELECT * FROM F0101\n");

    // A group carries its first parameter; a parameter line has no time prefix.
    const std::uint32_t group = tree.Node(0).m_firstChild;
    EXPECT_EQ(tree.Entry(group), l.Entry("IN->[1]"));
    // The PARMS OUT group next to it has no entry, so Entry can be null for a valid node and
    // callers have to check.
    EXPECT_EQ(tree.Entry(group + 1), nullptr);
    EXPECT_EQ(tree.Label(tree.Node(group).m_firstChild), "IN->[1] szCompany = 00001");
    // Copy Parms: the group, or either of its lines, copies every line of the group.
    const std::string parms = "   IN->[1] szCompany = 00001   IN->[2] mnOrder = 42   ";
    // Each line has three spaces before it and the text ends with three more. IN->[3] belongs to
    // the later group and is not copied.
    EXPECT_EQ(tree.CopyParmsText(group), parms);
    EXPECT_EQ(tree.CopyParmsText(tree.Node(group).m_firstChild), parms);
    EXPECT_EQ(tree.CopyParmsText(tree.Node(group).m_firstChild + 1), parms);
}

// UBE lines carry neither process nor thread: they are filed in thread 0 of
// process 0, and their level is the ninth character of the line (here the
// second digit of the hour).
std::string Ube(const std::string& time, const std::string& text) {
    // In "Jan 05 13:00" the ninth character is the 3, so hour 13 means level 3, and hours 12 and
    // 22 both mean level 2. Changing an hour in a test therefore moves the line in the tree.
    return "Jan 05 " + time + " - 0/0 UBE\t--UBE--[x]-- " + text + "\n";
}

// The UBE node comes first although Calling A was logged before any UBE line, and the UBE lines
// between the calls neither close A nor keep B from nesting in it.
TEST(CallTree, UbeLinesGatherUnderTheUbeNodeAndNeverInsideCalls) {
    Loaded l(KHeaderLine() + KLine("10:00:00.000000", 0, 0, "Calling A") +
             Ube("11:00:00.000000", "Init") + Ube("12:00:00.000000", "Section 1") +
             Ube("13:00:00.000000", "Detail 1") + KLine("13:00:00.100000", 0, 0, "Calling B") +
             Ube("14:00:00.000000", "Detail 2") + Ube("22:00:00.000000", "Section 2") +
             Ube("23:00:00.000000", "Detail 3") +
             KLine("23:00:00.100000", 0, 0, "Return value is 0 for B.") +
             KLine("23:00:00.200000", 0, 0, "Return value is 0 for A."));
    ASSERT_TRUE(l.ok);
    ASSERT_TRUE(l.Model().m_hasUbe);
    const CCallTree ube = l.Tree(1);
    for (std::uint32_t i = 0; i < ube.size(); ++i) {
        // The null check comes first because a node need not have an entry. UBE lines keep their
        // message as label, with no time put before it.
        if (ube.Entry(i) != nullptr && ube.Entry(i)->m_isUbe) {
            EXPECT_EQ(ube.Label(i), ube.Entry(i)->m_message.view());
        }
    }
    // Levels 1 and 2 sit directly under the UBE node; 3 and 4 both go under the latest section.
    // Detail 2 at level 4 is thus a sibling of Detail 1 at level 3, not its child.
    EXPECT_EQ(Print(ube),
              "21 UBE\n"
              "  21 Jan 05 11:00:00.000000 - 0/0 UBE\t--UBE--[x]-- Init\n"
              "  21 Jan 05 12:00:00.000000 - 0/0 UBE\t--UBE--[x]-- Section 1\n"
              "    21 Jan 05 13:00:00.000000 - 0/0 UBE\t--UBE--[x]-- Detail 1\n"
              "    21 Jan 05 14:00:00.000000 - 0/0 UBE\t--UBE--[x]-- Detail 2\n"
              "  21 Jan 05 22:00:00.000000 - 0/0 UBE\t--UBE--[x]-- Section 2\n"
              "    21 Jan 05 23:00:00.000000 - 0/0 UBE\t--UBE--[x]-- Detail 3\n"
              "2 Calling A\n"
              "  2 Calling B\n"
              "    2 Return value is 0 for B.\n"
              "  2 Return value is 0 for A.\n");
    // A thread without UBE lines shows no UBE node, though the log has some.
    EXPECT_EQ(Print(l.Tree(0)), "");
}

TEST(CallTree, AppendedThreadsEachOpenTheirOwnLevelsAndCarryTheirThreadInTheLabel) {
    Loaded l(KHeaderLine() + KLine("09:00:01.000000", 1200, 3400, "Calling A") +
             KLine("09:00:01.100000", 1200, 3500, "Calling B") +
             KLine("09:00:01.200000", 1200, 3400, "Return value is 2 for A.") +
             KLine("09:00:01.300000", 1200, 3500, "SELECT * FROM F0101") +
             Ube("12:00:00.000000", "Section 1"));
    ASSERT_TRUE(l.ok);
    // The order of the lists is the order of the roots, not the order of time. The last list is
    // the process that holds the UBE line.
    const CCallTree::EntrySpan lists[] = {l.Thread(0, 0), l.Thread(0, 1), l.Thread(1, 0)};
    const CCallTree tree = CCallTree::BuildAppended(l.Source(), lists);
    // Thread 3500's call is never closed; the UBE node of the last fill is kept.
    EXPECT_EQ(Print(tree),
              "0 Calling A\n"
              "  0 Return value is 2 for A.\n"
              "0 Calling B\n"
              "  3 SELECT * FROM F0101\n"
              "21 UBE\n"
              "  21 Jan 05 12:00:00.000000 - 0/0 UBE\t--UBE--[x]-- Section 1\n");
    EXPECT_EQ(tree.Label(0), "(3400)09:00:01.000000    (0.200000) Calling A");
    // B has no return, so its 0.1 s is not the time to an end. It matches the step from 01.1 to
    // the log's next line at 01.2, which belongs to thread 3400; the next line of its own thread
    // is 0.2 s away. A's 0.2 s does run to its return.
    EXPECT_EQ(tree.Label(1), "(3500)09:00:01.100000    (0.100000) Calling B");
    EXPECT_EQ(tree.Label(2), "UBE");
    EXPECT_EQ(tree.Find(l.Entry("SELECT")), tree.Node(1).m_firstChild);
    EXPECT_EQ(tree.EndEntry(1), nullptr);
}

// The statement lasts from 03.000042 to 04.500042, which gives 1.5 s. With the default threshold
// that pause would count as a gap, so the limit is raised to keep the end line hidden and the
// roots at two. Calling A is the last line and shows no duration.
TEST(CallTree, LabelsCarryTheTimeTheDurationAndTheEventText) {
    Loaded l(KHeaderLine() + K("09:05:03.000042", "SELECT * FROM F0101") +
                 K("09:05:04.500042", "Exiting DBPerformRequest") +
                 K("09:05:04.600000", "Calling A"),
             1000.0f);  // no gaps
    ASSERT_TRUE(l.ok);
    const CCallTree tree = l.Tree();
    ASSERT_EQ(tree.RootCount(), 2u);
    EXPECT_EQ(tree.Label(0), "09:05:03.000042    (1.500000) SELECT * FROM F0101");
    EXPECT_EQ(tree.Label(1), "09:05:04.600000    Calling A");
}

TEST(CallTree, FindsTheNodeOfAShownEntryAndNoneForOthers) {
    Loaded l(KHeaderLine() + K("09:00:01.000000", "Calling A") +
             K("09:00:01.100000", "SELECT * FROM F0101") +
             K("09:00:01.200000", "Exiting DBPerformRequest") +
             K("09:00:01.300000", "Return value is 0 for A.") +
             KLine("09:00:01.400000", 1200, 3500, "Calling B"));
    ASSERT_TRUE(l.ok);
    const CCallTree tree = l.Tree();
    for (const char* shown : {"Calling A", "SELECT", "Return value"}) {
        const std::uint32_t node = tree.Find(l.Entry(shown));
        // Fatal, because kNone is not an index that Entry could be asked for.
        ASSERT_NE(node, CCallTree::kNone) << shown;
        EXPECT_EQ(tree.Entry(node), l.Entry(shown));
    }
    EXPECT_EQ(tree.Find(l.Entry("Exiting")), CCallTree::kNone);       // hidden end
    EXPECT_EQ(tree.Find(l.Entry("Entering JDB")), CCallTree::kNone);  // plain
    EXPECT_EQ(tree.Find(l.Entry("Calling B")), CCallTree::kNone);     // another thread
    EXPECT_EQ(tree.Find(nullptr), CCallTree::kNone);
    EXPECT_EQ(CCallTree().Find(l.Entry("Calling A")), CCallTree::kNone);
}

// The event's end is hidden, 0.1 s after the line before it, but closes the block, so the last
// line is a root. The called object opens no level, and the error line, though it reports 2,
// leaves the event unmarked.
TEST(CallTree, JasUsersShowTheirComponentAndEndStatementsAtTheNextEntry) {
    Loaded l(
        "22 Sep 2013 16:38:10,240 [APP   ] JDE - [RUNTIME]         P4210_W4210A, Event Starts : "
        "Post Dialog is Initialized\n"
        "22 Sep 2013 16:38:10,251 [DEBUG ] JDE - [JDBJ]            SELECT * FROM PRODDTA.F0101\n"
        "22 Sep 2013 16:38:10,263 [APP   ] JDE - [JDBJ]            Object Called: "
        "B1100007.DecimalsTriggerGetbyCOCRCD\n"
        "22 Sep 2013 16:38:10,300 [APP   ] JDE - [RUNTIME]         Executing inline : Line = 3\n"
        "22 Sep 2013 16:38:10,400 [WARN  ] JDE - [RUNTIME]         *ERROR* CallObject returned 2\n"
        "22 Sep 2013 16:38:10,500 [APP   ] JDE - [RUNTIME]         P4210_W4210A, Event Ends:Post "
        "Dialog is Initialized\n"
        "22 Sep 2013 16:38:10,600 [SEVERE] JDE - [JDBJ]            Connection lost\n");
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.Model().m_format, 1u);
    // These entries are filed by user instead of by process and thread. There is no header line
    // here, so entries[0] is the event start.
    const std::vector<CLogDetail*>& entries = l.Model().m_jasUsers.at("JDE")->m_entries;
    const CCallTree tree = CCallTree::Build(l.Source(), entries);
    EXPECT_EQ(Print(tree),
              "6 P4210_W4210A, Event Starts : Post Dialog is Initialized\n"
              "  3 SELECT * FROM PRODDTA.F0101\n"
              "  15 Object Called: B1100007.DecimalsTriggerGetbyCOCRCD\n"
              "  1 *ERROR* CallObject returned 2\n"
              "0 Connection lost\n");
    // The two roots are nodes 0 and 1, so the event's children start at 2. The statement runs from
    // 10.251 to the next entry at 10.263, which gives 0.012 s, and the log's milliseconds are
    // padded to six digits.
    EXPECT_EQ(tree.Label(2), "16:38:10.251000    (0.012000) [JDBJ] SELECT * FROM PRODDTA.F0101");
    EXPECT_EQ(tree.EndEntry(2), entries[2]);
    EXPECT_EQ(tree.EndEntry(3), entries[3]);  // the plain line after the call
    EXPECT_EQ(tree.EndEntry(0), entries[5]);
}

}  // namespace
}  // namespace sondar
