/*
 * Tests the panes that list business functions and SQL tables for the selected part of a log.
 * Hand-built analyses are passed to Fill and the rows are read back through the pane's model as
 * cell text, while the last test goes through a real frame, where selecting in the thread tree
 * fills both panes. Model testers are attached before the fills they watch, so a broken model rule
 * also fails the test. Cells hold formatted text, and a separate sort role carries the raw number.
 */
#include "PaneTestSupport.h"
#include "TestSupport.h"

#include "analysis/BSFNAnalysis.h"
#include "analysis/SQLAnalysis.h"
#include "documents/LogDocument.h"
#include "frame/MainFrame.h"
#include "panes/BSFNPane.h"
#include "panes/PaneSet.h"
#include "panes/SQLPane.h"
#include "shell/AnalysisSettings.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"
#include "views/ViewSetup.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

using namespace sondar;
using namespace sondar::gui;
using test::Cells;
using test::ClickHeader;
using test::Column;
using test::Headers;

namespace {

// A function with its instances; matched calls count toward the times.
void AddFunction(CBSFNAnalysis& analysis, const std::string& name, int calls, std::uint64_t total,
                 std::uint64_t shortest, std::uint64_t longest) {
    // try_emplace leaves an existing entry in place, so a repeated name overwrites the numbers of
    // the same function instead of adding another.
    auto& function = analysis.m_functions.try_emplace(name, &analysis, name).first->second;
    // The number of instances is what the pane shows as Calls, so default ones are enough. The
    // times are set directly in microseconds and need not agree with the instances.
    function.m_instances.resize(std::size_t(calls));
    function.m_total = total;
    function.m_shortest = shortest;
    function.m_longest = longest;
}

CSQLAnalysis::CSQLTable Table(const char* name, int s, int i, int u, int d) {
    CSQLAnalysis::CSQLTable table;
    table.m_name = name;
    table.m_selects = s;
    table.m_inserts = i;
    table.m_updates = u;
    table.m_deletes = d;
    return table;
}

}  // namespace

class ResultPanesTest : public QObject {
    Q_OBJECT
private slots:
    void headerFieldAndColumns();
    void bsfnCellFormats_data();
    void bsfnCellFormats();
    void refillReplacesRows();
    void headerClicksSortBothWays();
    void strictOrderOnEqualKeys();
    void sqlFillOrderAndCells();
    void kernelSampleFillsThreadAndProcess();
};

void ResultPanesTest::headerFieldAndColumns() {
    const std::string longFace(40, 'F');
    const QFont font = SettingsFont(longFace, 14);
    CBSFNPane bsfn(font, nullptr);
    CSQLPane sql(font, nullptr);
    QCOMPARE(Headers(*bsfn.Rows()), QStringList({"Business Function", "Calls", "Total Time",
                                                 "Shortest", "Longest", "Average"}));
    QCOMPARE(Headers(*sql.Rows()),
             QStringList({"Table", "Selects", "Inserts", "Updates", "Deletes"}));
    const int widths[] = {200, 70, 100, 100, 100, 100};
    for (int column = 0; column < 6; ++column)
        QCOMPARE(bsfn.Content()->columnWidth(column), widths[column]);
    QCOMPARE(sql.Content()->columnWidth(4), 70);
    // The face name is cut to what the font files allow, and only the header field wears it.
    auto* header = bsfn.findChild<QLineEdit*>();
    QVERIFY(header && header->isReadOnly());
    QCOMPARE(header->font().family().size(), 31);
    QCOMPARE(header->height(), 20);
    QVERIFY(bsfn.Content()->font().family() != header->font().family());
    // Nothing is sorted until a header is clicked.
    QCOMPARE(bsfn.Content()->header()->sortIndicatorSection(), -1);
}

// Each row gives the times in microseconds and the expected cells joined by bars. The last cell is
// the average, which the pane works out itself: 2000000 / 3 is 666666 after truncation, shown as
// 0.666666.
void ResultPanesTest::bsfnCellFormats_data() {
    QTest::addColumn<int>("calls");
    QTest::addColumn<quint64>("total");
    QTest::addColumn<quint64>("shortest");
    QTest::addColumn<quint64>("longest");
    QTest::addColumn<QString>("cells");
    // Two of three calls matched: the average divides by every call, truncated.
    QTest::newRow("average") << 3 << quint64(2000000) << quint64(500000) << quint64(1500000)
                             << "F|3|2.000000|0.500000|1.500000|0.666666";
    // With no call there is nothing to divide by, and the average must come out as zero.
    QTest::newRow("returns only") << 0 << quint64(0) << quint64(0) << quint64(0)
                                  << "F|0|0.000000|0.000000|0.000000|0.000000";
    QTest::newRow("microseconds") << 1 << quint64(50) << quint64(50) << quint64(50)
                                  << "F|1|0.000050|0.000050|0.000050|0.000050";
    // Beyond 2^24 microseconds single precision drops the last digit.
    QTest::newRow("single precision")
        << 1 << quint64(20000001) << quint64(20000001) << quint64(20000001)
        << "F|1|20.000000|20.000000|20.000000|20.000000";
}

void ResultPanesTest::bsfnCellFormats() {
    QFETCH(int, calls);
    QFETCH(quint64, total);
    QFETCH(quint64, shortest);
    QFETCH(quint64, longest);
    QFETCH(QString, cells);
    AnalysisSettings settings;
    CBSFNAnalysis analysis(settings);
    AddFunction(analysis, "F", calls, total, shortest, longest);
    CBSFNPane pane(QFont(), nullptr);
    // Created before Fill so that it watches the change of rows, and it reports broken model rules
    // as failures of this test.
    QAbstractItemModelTester tester(pane.Rows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    pane.Fill(analysis);
    QCOMPARE(Cells(*pane.Rows()), QStringList{cells});
    // The sort key keeps the full total in microseconds. In the single precision row 20000001 lies
    // between the floats 20000000 and 20000002 and is shown as 20.000000, yet the key is still
    // 20000001.
    QCOMPARE(pane.Rows()->index(0, 2).data(CResultModel::kSortRole).toULongLong(), total);
}

void ResultPanesTest::refillReplacesRows() {
    AnalysisSettings settings;
    CBSFNAnalysis first(settings);
    AddFunction(first, "A", 1, 1, 1, 1);
    AddFunction(first, "B", 1, 1, 1, 1);
    CBSFNAnalysis second(settings);
    AddFunction(second, "C", 2, 4, 2, 2);
    CBSFNPane pane(QFont(), nullptr);
    QAbstractItemModelTester tester(pane.Rows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    pane.Fill(first);
    // A and B must be gone after this, and C averages 4 / 2 = 2 microseconds.
    pane.Fill(second);
    QCOMPARE(Cells(*pane.Rows()), QStringList{"C|2|0.000004|0.000002|0.000002|0.000002"});
    pane.Fill(CBSFNAnalysis(settings));
    QCOMPARE(pane.Rows()->rowCount(), 0);
    // Rows are put back first, or Clear would have nothing to remove.
    pane.Fill(second);
    pane.Clear();
    QCOMPARE(pane.Rows()->rowCount(), 0);
}

void ResultPanesTest::headerClicksSortBothWays() {
    AnalysisSettings settings;
    CBSFNAnalysis analysis(settings);
    // The clicked columns order the functions differently: calls are 2, 10, 1 and shortest times
    // 0, 1, 9, so a sort by the wrong column shows. Compared as text, 10 would come before 2.
    AddFunction(analysis, "beta", 2, 30, 0, 20);
    AddFunction(analysis, "Alpha", 10, 10, 1, 5);
    AddFunction(analysis, "gamma", 1, 9, 9, 9);
    CBSFNPane pane(QFont(), nullptr);
    QAbstractItemModelTester tester(pane.Rows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    pane.resize(800, 300);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.Fill(analysis);
    QTreeView& view = *pane.Content();
    // Calls: numeric, so 10 comes after 2; a second click reverses.
    ClickHeader(view, 1);
    QCOMPARE(Column(*pane.Rows(), 0), QStringList({"gamma", "beta", "Alpha"}));
    QCOMPARE(view.header()->sortIndicatorSection(), 1);
    QCOMPARE(view.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    ClickHeader(view, 1);
    QCOMPARE(Column(*pane.Rows(), 0), QStringList({"Alpha", "beta", "gamma"}));
    QCOMPARE(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Names ignore case; another column starts ascending again.
    ClickHeader(view, 0);
    QCOMPARE(Column(*pane.Rows(), 0), QStringList({"Alpha", "beta", "gamma"}));
    QCOMPARE(view.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    ClickHeader(view, 0);
    QCOMPARE(Column(*pane.Rows(), 0), QStringList({"gamma", "beta", "Alpha"}));
    // A function without a matched call has shortest 0 and comes first.
    ClickHeader(view, 3);
    QCOMPARE(Column(*pane.Rows(), 0), QStringList({"beta", "Alpha", "gamma"}));
    // A refill keeps the sort the header marks.
    pane.Fill(analysis);
    QCOMPARE(Column(*pane.Rows(), 0), QStringList({"beta", "Alpha", "gamma"}));
    QCOMPARE(view.header()->sortIndicatorSection(), 3);
}

void ResultPanesTest::strictOrderOnEqualKeys() {
    CSQLAnalysis analysis;
    // T1 and T3 share 1 select, T2 and t1 share 2, and T1 and t1 are the same name when case is
    // ignored, so both columns sorted below have ties.
    analysis.m_tables = {Table("T1", 1, 0, 0, 0), Table("T2", 2, 0, 0, 0), Table("T3", 1, 0, 0, 0),
                         Table("t1", 2, 0, 0, 0)};
    CSQLPane pane(QFont(), nullptr);
    QAbstractItemModelTester tester(pane.Rows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    pane.Fill(analysis);
    // Equal keys compare equal both ways, so they keep their order and a sort repeats itself.
    const QModelIndex kept = pane.Rows()->index(2, 0);
    // A persistent index follows its row through a sort only if the model updates it: T3 starts in
    // row 2 and must be found in row 1.
    const QPersistentModelIndex t3(kept);
    pane.Rows()->sort(1, Qt::AscendingOrder);
    QCOMPARE(Column(*pane.Rows(), 0), QStringList({"T1", "T3", "T2", "t1"}));
    QCOMPARE(t3.row(), 1);
    // Descending swaps the two groups but keeps the order inside each. Simply reversing the rows
    // would give t1, T2, T3, T1.
    pane.Rows()->sort(1, Qt::DescendingOrder);
    QCOMPARE(Column(*pane.Rows(), 0), QStringList({"T2", "t1", "T1", "T3"}));
    pane.Rows()->sort(1, Qt::DescendingOrder);
    QCOMPARE(Column(*pane.Rows(), 0), QStringList({"T2", "t1", "T1", "T3"}));
    // The tie between t1 and T1 keeps the order of the sort before, where t1 stood above T1.
    pane.Rows()->sort(0, Qt::DescendingOrder);
    QCOMPARE(Column(*pane.Rows(), 0), QStringList({"T3", "T2", "t1", "T1"}));
    const CResultModel& rows = *pane.Rows();
    QCOMPARE(rows.Compare(rows.At(2), rows.At(3), 0), 0);
    // Compare ignores the direction of the last sort: T3 with 1 select is below T2 with 2 although
    // the rows stand in descending order, and swapping the arguments swaps the sign.
    QCOMPARE(rows.Compare(rows.At(0), rows.At(1), 1), -1);
    QCOMPARE(rows.Compare(rows.At(1), rows.At(0), 1), 1);
}

void ResultPanesTest::sqlFillOrderAndCells() {
    CSQLAnalysis analysis;
    analysis.m_tables = {Table("PRODDTA.F4211", 3, 1, 0, 0), Table("PRODDTA.F0101", 0, 0, 7, 0),
                         Table("", 0, 0, 0, 0)};
    CSQLPane pane(QFont(), nullptr);
    QAbstractItemModelTester tester(pane.Rows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    pane.Fill(analysis);
    // Without a sort the rows stand in the order of m_tables, so F4211 stays above F0101.
    QCOMPARE(Cells(*pane.Rows()),
             QStringList({"PRODDTA.F4211|3|1|0|0", "PRODDTA.F0101|0|0|7|0", "|0|0|0|0"}));
    QCOMPARE(pane.Rows()->index(1, 3).data(CResultModel::kSortRole).toLongLong(), 7);
    pane.Fill(CSQLAnalysis());
    QCOMPARE(pane.Rows()->rowCount(), 0);
}

void ResultPanesTest::kernelSampleFillsThreadAndProcess() {
    test::CFrameFixture fixture;
    CLogDocument* document = fixture.Open(test::kKernelSample);
    QVERIFY(document);
    CPaneSet& panes = fixture.frame->Panes();
    // The testers are attached after the log is open and before the first selection, so they watch
    // the refills that selections cause.
    QAbstractItemModelTester bsfnTester(panes.Bsfn()->Rows(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester sqlTester(panes.Sql()->Rows(),
                                       QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTreeView* treeView = document->Frame()->ThreadView();
    const QAbstractItemModel& tree = *treeView->model();
    // ClearAndSelect replaces the earlier selection, so one node at a time feeds the panes, and
    // Rows takes in the whole tree row.
    const auto select = [&](const QModelIndex& index) {
        treeView->selectionModel()->select(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };

    select(tree.index(1, 0, tree.index(0, 0)));  // the second thread of process 4576
    QCOMPARE(panes.Sql()->HeaderText(), QStringLiteral(" Process: 4576 Thread: 5544"));
    QCOMPARE(Cells(*panes.Sql()->Rows()),
             QStringList({"PRODDTA.F4211 T0, PRODDTA.F4201 T1|1|0|0|0", "PRODDTA.F4201|0|0|1|0"}));
    // Thread 5544 touches tables but has no business functions to list, while its process,
    // selected next, has some.
    QCOMPARE(panes.Bsfn()->Rows()->rowCount(), 0);

    // The process gathers more than one thread: both table rows of thread 5544 return among the
    // six, together with rows that thread does not have.
    select(tree.index(0, 0));
    QCOMPARE(panes.Bsfn()->HeaderText(), QStringLiteral(" Process: 4576"));
    QCOMPARE(Cells(*panes.Sql()->Rows()),
             QStringList({"PRODDTA.F00022|1|0|1|0", "PRODCTL.F0005|1|0|0|0",
                          "PRODDTA.F4211 T0, PRODDTA.F4201 T1|1|0|0|0", "PRODDTA.F4211|0|1|0|0",
                          "PRODDTA.F4201|0|0|1|0", "PRODDTA.F42UI11|0|0|0|1"}));
    QStringList bsfn = Cells(*panes.Bsfn()->Rows());
    // Sorted here so the check does not depend on the order in which the pane lists the functions.
    bsfn.sort();
    QCOMPARE(bsfn, QStringList({"F4211FSBeginDoc|1|1.357000|1.357000|1.357000|1.357000",
                                "F4211FSCacheLines|1|0.001200|0.001200|0.001200|0.001200",
                                "F4211FSEditLine|1|1.335700|1.335700|1.335700|1.335700",
                                "GetNextUniqueKeyID|1|0.013400|0.013400|0.013400|0.013400",
                                "GetUDC|1|1.334600|1.334600|1.334600|1.334600"}));

    // Without a selection both panes must be empty and the header text gone, not left at the last
    // process.
    treeView->selectionModel()->clearSelection();
    QCOMPARE(panes.Bsfn()->Rows()->rowCount(), 0);
    QCOMPARE(panes.Sql()->Rows()->rowCount(), 0);
    QCOMPARE(panes.Sql()->HeaderText(), QString());
}

QTEST_MAIN(ResultPanesTest)
#include "ResultPanesTest.moc"
