#include "TestSupport.h"

#include "app/Commands.h"
#include "documents/FollowJob.h"
#include "documents/LogDocument.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "load/FollowLog.h"
#include "load/SondarDoc.h"
#include "model/LogModel.h"
#include "models/DetailModel.h"
#include "models/ThreadTreeModel.h"
#include "panes/PaneSet.h"
#include "panes/SQLPane.h"
#include "panes/TimelinePane.h"
#include "panes/TimelineView.h"
#include "resources/ImageStrips.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <optional>
#include <set>

using namespace sondar;
using namespace sondar::gui;

class FollowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitResources(); }
    void offUntilTurnedOnForTheDocumentInFront();
    void newEntriesThreadsAndProcessesArrive();
    void theDetailViewKeepsItsPlace();
    void thePanesKeepTheirPlace();
    void theDetailViewGrowsAsAFreshFillShows();
    void newJasUsersComeInNameOrder();
    void aClearedLogIsReadAfresh();
    void aCancelledReadTurnsFollowOff();
    void aCompressedLogIsNotFollowed();
    void aLongWayBehindIsTakenInPieces();
};

namespace {

using Fixture = test::CFrameFixture;
constexpr int kWaitMs = 10000;

QByteArray KLine(const char* time, int pid, int tid, const QByteArray& message) {
    return QByteArray("Jan 05 ") + time + " - " + QByteArray::number(pid) + "/" +
           QByteArray::number(tid) + " WRK:Main\t" + message + "\n";
}
QByteArray KStart() {
    return KLine("09:00:00.000001", 1200, 3400, "Entering JDB_InitUser with commit mode 0.");
}

void WriteFile(const QString& path, const QByteArray& bytes, bool append = false) {
    QFile file(path);
    QVERIFY(file.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QStringList Labels(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    QStringList labels;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        labels.append(index.data().toString().section(' ', 0, 2));
        for (const QString& child : Labels(model, index))
            labels.append("  " + child);
    }
    return labels;
}

void Select(CThreadView& tree, const TreeItem& item) {
    tree.selectionModel()->select(tree.Tree().IndexOf(item),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The node a test follows in a document's model, if it has come yet.
using PickNode = std::function<std::optional<TreeItem>(const CLogModel&)>;

const std::vector<CLogDetail*>& EntriesOf(const TreeItem& item) {
    if (const CJASUser* const* user = std::get_if<const CJASUser*>(&item))
        return (*user)->m_entries;
    return std::get<const CThread*>(item)->m_entries;
}

// Opens `bytes` cut at the first of `cuts` and follows it to each next cut:
// after every step the node's detail view shows exactly what a fresh fill of
// the grown node shows, the rows that were open stay open, and every row that
// shows anything else was told so.
void GrowInCuts(const QByteArray& bytes, const std::vector<int>& cuts, const QString& name,
                const PickNode& pick) {
    Fixture f;
    const QString path = f.temp.Path("grown.log");
    WriteFile(path, bytes.left(cuts[0]));
    CLogDocument* document = f.Open(path);
    QVERIFY2(document, qPrintable(name));
    CDetailView& detail = *document->Frame()->DetailView();
    QAbstractItemModelTester tester(&detail.Detail(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (std::size_t step = 1; step < cuts.size(); ++step) {
        const QByteArray more = bytes.mid(cuts[step - 1], cuts[step] - cuts[step - 1]);
        const std::optional<TreeItem> node = pick(*document->Model());
        if (!node) {
            // Not there yet: the first load reads further.
            WriteFile(path, more, true);
            continue;
        }
        if (!detail.Detail().Model()) {
            Select(*document->Frame()->ThreadView(), *node);
            // One by one, as a user opens them.
            for (std::uint32_t n = 0; n < detail.Detail().Tree().size(); ++n)
                detail.expand(detail.Detail().IndexOf(n));
        }
        std::vector<const CLogDetail*> open;
        // The calls and blocks open (a "PARMS IN" group has no entry of its own).
        for (std::uint32_t n = 0; n < detail.Detail().Tree().size(); ++n)
            if (detail.Detail().Tree().Node(n).m_kind == CallNodeKind::Entry &&
                detail.Detail().Tree().Node(n).m_childCount > 0 &&
                detail.isExpanded(detail.Detail().IndexOf(n)))
                open.push_back(detail.Detail().Tree().Entry(n));
        const auto shows = [&detail](std::uint32_t n) {
            const QModelIndex at = detail.Detail().IndexOf(n);
            return at.data().toString() +
                   QString::number(at.data(Qt::DecorationRole).value<QPixmap>().cacheKey());
        };
        QStringList before;
        for (std::uint32_t n = 0; n < detail.Detail().Tree().size(); ++n)
            before.append(shows(n));
        QSignalSpy reset(&detail.Detail(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(&detail.Detail(), &QAbstractItemModel::dataChanged);

        WriteFile(path, more, true);
        detail.KeepPlace();
        FollowGrowth growth;
        QCOMPARE(document->Doc().Follow().Step(&growth), FollowChange::Grew);
        document->Frame()->ThreadView()->Grow(growth);
        detail.Grow(growth);

        const CLogModel& model = *document->Model();
        CDetailModel fresh;
        fresh.SetTree(document->Model(),
                      CCallTree::Build({model.m_format, model.m_hasUbe}, EntriesOf(*pick(model))));
        const QString where = QStringLiteral("%1, step %2").arg(name).arg(step);
        QCOMPARE(test::PrintedTree(detail.Detail()), test::PrintedTree(fresh));
        if (QTest::currentTestFailed()) qWarning() << where;
        for (const CLogDetail* entry : open)
            QVERIFY2(detail.isExpanded(detail.Detail().IndexOf(detail.Detail().Tree().Find(entry))),
                     qPrintable(where));
        if (reset.isEmpty()) {
            std::set<std::uint32_t> told;
            for (const QList<QVariant>& signal : changed)
                told.insert(detail.Detail().NodeOf(signal[0].value<QModelIndex>()));
            for (std::uint32_t n = 0; n < std::uint32_t(before.size()); ++n)
                if (shows(n) != before[int(n)])
                    QVERIFY2(told.count(n), qPrintable(where + ": " + before[int(n)]));
        }
    }
}

// The offset after each line.
std::vector<int> LineEnds(const QByteArray& bytes) {
    std::vector<int> ends;
    for (int at = bytes.indexOf('\n'); at >= 0; at = bytes.indexOf('\n', at + 1))
        ends.push_back(at + 1);
    return ends;
}

}  // namespace

void FollowTest::offUntilTurnedOnForTheDocumentInFront() {
    Fixture f;
    const QString a = f.temp.Path("a.log");
    const QString b = f.temp.Path("b.log");
    WriteFile(a, KStart());
    WriteFile(b, KStart());
    CLogDocument* first = f.Open(a);
    QVERIFY(first);
    QAction* follow = f.frame->Action(ID_FOLLOW);
    QVERIFY(follow->isCheckable());
    QVERIFY(follow->isEnabled());
    QVERIFY(!follow->isChecked());
    QVERIFY(!first->Following());
    follow->trigger();
    QVERIFY(first->Following());
    QVERIFY(first->FollowJob());

    // The toggle shows the state of the document in front.
    CLogDocument* second = f.Open(b);
    QVERIFY(second);
    QVERIFY(!follow->isChecked());
    QVERIFY(first->Following());
    follow->trigger();
    follow->trigger();
    QVERIFY(!second->Following());
    QVERIFY(!second->FollowJob());
    QVERIFY(first->Following());
}

void FollowTest::newEntriesThreadsAndProcessesArrive() {
    Fixture f;
    const QString path = f.temp.Path("live.log");
    WriteFile(path, KStart() + KLine("09:00:01.000000", 1200, 3400, "SELECT * FROM PRODDTA.F0101"));
    CLogDocument* document = f.Open(path);
    QVERIFY(document);
    CThreadView& tree = *document->Frame()->ThreadView();
    QAbstractItemModelTester treeTester(&tree.Tree(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(Labels(tree.Tree()), QStringList({"Process - 1200", "  Thread - 3400"}));
    Select(tree, document->Model()->m_processes[0]->m_threads[0].get());
    // The Plain first line went when the next entry came.
    QCOMPARE(document->Frame()->DetailView()->Detail().rowCount(), 1);

    document->SetFollow(true);
    QSignalSpy grew(document, &CLogDocument::ModelGrew);
    WriteFile(path,
              KLine("09:00:02.000000", 1200, 3400, "UPDATE PRODDTA.F0101 SET ABAT1 = 'C'") +
                  KLine("09:00:02.500000", 1200, 3401, "SELECT * FROM PRODDTA.F4211") +
                  KLine("09:00:03.000000", 1300, 10, "SELECT * FROM PRODDTA.F0006") +
                  "Jan 05 09:00:04.000000 - 1300/11",  // waits for its line end
              true);
    QTRY_VERIFY_WITH_TIMEOUT(grew.count() >= 1, kWaitMs);
    // A read may meet the append half written: what is left comes with the next step.
    QTRY_COMPARE_WITH_TIMEOUT(Labels(tree.Tree()),
                              QStringList({"Process - 1200", "  Thread - 3400", "  Thread - 3401",
                                           "Process - 1300", "  Thread - 10"}),
                              kWaitMs);
    QVERIFY(tree.isExpanded(tree.Tree().index(1, 0)));  // a new process opens like the others
    // The selection stays, and the thread's new entry is on show.
    QVERIFY(tree.Selected() && tree.Selected()->As<CThread>());
    QCOMPARE(tree.Selected()->As<CThread>()->m_tid, 3400u);
    QCOMPARE(document->Frame()->DetailView()->Detail().rowCount(), 2);
    QCOMPARE(tree.Tree().index(0, 0).data().toString(),
             QStringLiteral("Process - 1200 (%1)")
                 .arg(DurationText(document->Model()->m_processes[0]->m_start,
                                   TimeOfDay(9, 0, 2, 500000))));

    // The Timeline lays the selected thread out again, to its new end.
    QCOMPARE(f.frame->Panes().Timeline()->View()->Layout().End(), TimeOfDay(9, 0, 2, 0));

    WriteFile(path, "\tSELECT * FROM PRODDTA.F0911\n", true);
    QTRY_COMPARE_WITH_TIMEOUT(Labels(tree.Tree()).size(), 6, kWaitMs);
    QCOMPARE(Labels(tree.Tree()).back(), QString("  Thread - 11"));
}

void FollowTest::theDetailViewKeepsItsPlace() {
    // A view at its end scrolls on with the entries that come; one the user
    // scrolled up stays where it was, and the selected entry stays selected.
    for (const bool atEnd : {true, false}) {
        Fixture f;
        const QString path = f.temp.Path("live.log");
        QByteArray start = KStart();
        for (int i = 0; i < 200; ++i)
            start += KLine("09:00:01.000000", 1200, 3400,
                           "SELECT * FROM PRODDTA.F" + QByteArray::number(i));
        WriteFile(path, start);
        CLogDocument* document = f.Open(path);
        QVERIFY(document);
        f.frame->show();
        CDetailView& detail = *document->Frame()->DetailView();
        Select(*document->Frame()->ThreadView(),
               document->Model()->m_processes[0]->m_threads[0].get());
        QAbstractItemModelTester tester(&detail.Detail(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const int rows = detail.Detail().rowCount();
        QCOMPARE(rows, 200);
        const QModelIndex chosen = detail.Detail().index(atEnd ? rows - 1 : 50, 0);
        detail.setCurrentIndex(chosen);
        QScrollBar& bar = *detail.verticalScrollBar();
        if (atEnd) {
            detail.scrollToBottom();
        } else {
            detail.scrollTo(chosen, QAbstractItemView::PositionAtTop);
        }
        QVERIFY(bar.maximum() > 0);
        const int value = bar.value();
        const QString chosenText = chosen.data().toString();

        document->SetFollow(true);
        QSignalSpy grew(document, &CLogDocument::ModelGrew);
        QByteArray more;
        for (int i = 0; i < 100; ++i)
            more +=
                KLine("09:00:02.000000", 1200, 3400, "UPDATE PRODDTA.F" + QByteArray::number(i));
        WriteFile(path, more, true);
        QTRY_VERIFY_WITH_TIMEOUT(grew.count() >= 1, kWaitMs);
        // A read may meet the append half written: what is left comes with the next step.
        QTRY_COMPARE_WITH_TIMEOUT(detail.Detail().rowCount(), 300, kWaitMs);
        QCOMPARE(detail.currentIndex().data().toString(), chosenText);
        if (atEnd) {
            QCOMPARE(bar.value(), bar.maximum());
            QVERIFY(bar.value() > value);
        } else {
            QCOMPARE(bar.value(), value);
        }
    }
}

QByteArray Selects(int table, int count, int second) {
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines +=
            KLine(QByteArray("09:00:") + QByteArray::number(10 + second).rightJustified(2, '0') +
                      "." + QByteArray::number(1000 + i * 10).rightJustified(6, '0'),
                  1200, 3400, "SELECT * FROM PRODDTA.F" + QByteArray::number(4000 + table));
    return lines;
}

// A step that grows the node shown keeps what the user made of the panes:
// a list's sort, its current row (wherever the sort now puts it) and its
// scroll; the Timeline's zoom, scroll and highlight; a Timeline showing
// everything goes on showing everything, to the new end.
void FollowTest::thePanesKeepTheirPlace() {
    for (const bool zoomed : {true, false}) {
        Fixture f;
        const QString path = f.temp.Path("live.log");
        QByteArray start = KStart();
        for (int table = 0; table < 40; ++table)
            start += Selects(table, 1 + table % 5, table);
        WriteFile(path, start);
        CLogDocument* document = f.Open(path);
        QVERIFY(document);
        f.frame->resize(1200, 900);
        f.frame->show();
        Select(*document->Frame()->ThreadView(),
               document->Model()->m_processes[0]->m_threads[0].get());

        QTreeView& sql = *f.frame->Panes().Sql()->Content();
        QAbstractItemModelTester tester(sql.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(sql.model()->rowCount(), 40);
        sql.sortByColumn(1, Qt::DescendingOrder);
        const QModelIndex chosen = sql.model()->index(20, 0);
        const QString chosenTable = chosen.data().toString();
        sql.setCurrentIndex(chosen);
        QScrollBar& bar = *sql.verticalScrollBar();
        QVERIFY(bar.maximum() > 3);
        bar.setValue(3);

        CTimelineView& timeline = *f.frame->Panes().Timeline()->View();
        const double from = double(TimeOfDay(9, 0, 20, 0));
        const double to = double(TimeOfDay(9, 0, 30, 0));
        if (zoomed) timeline.Geometry().SetRange(from, to);
        QVERIFY(!timeline.Layout().Lanes().empty());
        timeline.Select(CTimelineView::Selected{0, 3}, false);
        const CTimelineLane& lane = timeline.Layout().Lanes()[0];
        const CLogDetail* highlighted = lane.Spans().Entries()[lane.Span(3).m_entry];

        document->SetFollow(true);
        QSignalSpy grew(document, &CLogDocument::ModelGrew);
        // Table 0 gets the most selects of all and goes to the top.
        WriteFile(path, Selects(0, 20, 45), true);
        QTRY_VERIFY_WITH_TIMEOUT(grew.count() >= 1, kWaitMs);
        // A read may meet the append half written: what is left comes with the next step.
        QTRY_COMPARE_WITH_TIMEOUT(sql.model()->index(0, 1).data().toString(), QStringLiteral("21"),
                                  kWaitMs);
        QCOMPARE(sql.model()->index(0, 0).data().toString(), QStringLiteral("PRODDTA.F4000"));
        QCOMPARE(sql.header()->sortIndicatorSection(), 1);
        QCOMPARE(sql.header()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(sql.currentIndex().data().toString(), chosenTable);
        QVERIFY(sql.selectionModel()->isRowSelected(sql.currentIndex().row(), {}));
        QCOMPARE(bar.value(), 3);

        QCOMPARE(timeline.Layout().End(), TimeOfDay(9, 0, 55, 1190));
        if (zoomed) {
            QCOMPARE(timeline.Geometry().Range().from, from);
            QCOMPARE(timeline.Geometry().Range().to, to);
        } else {
            QCOMPARE(timeline.Geometry().Range().to, double(TimeOfDay(9, 0, 55, 1190)));
        }
        QVERIFY(timeline.Selection().has_value());
        const CTimelineLane& grown =
            timeline.Layout().Lanes()[std::size_t(timeline.Selection()->lane)];
        QCOMPARE(grown.Spans().Entries()[grown.Span(timeline.Selection()->span).m_entry],
                 highlighted);
    }
}

// Grown in cuts (at line ends, inside lines, a line at a time), a thread's
// or a JAS user's detail view goes on from its open levels.
void FollowTest::theDetailViewGrowsAsAFreshFillShows() {
    QFile fixture(QStringLiteral(SONDAR_GUI_FIXTURES "/nested-calls.log"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray bytes = fixture.readAll();
    const std::vector<int> ends = LineEnds(bytes);
    const int n = int(ends.size());
    QCOMPARE(n, 19);
    struct Case {
        QString name;
        std::vector<int> cuts;  // the first load reads to the first, each step to the next
    };
    std::vector<Case> cases;
    for (int k = 1; k < n; ++k)
        cases.push_back(
            {QStringLiteral("%1 lines, then the rest").arg(k), {ends[k - 1], ends[n - 1]}});
    cases.push_back({"a line at a time", ends});
    cases.push_back({"inside lines",
                     {ends[2] + 10, ends[4] + 3, ends[6] + 40, ends[9] + 5, ends[12] + 1,
                      ends[15] + 60, ends[n - 1]}});
    cases.push_back({"inside the parameters",
                     {ends[4], ends[5] + 20, ends[7], ends[11] + 70, ends[13], ends[n - 1]}});
    for (const Case& c : cases) {
        for (const unsigned tid : {7u, 0u}) {
            GrowInCuts(bytes, c.cuts, QStringLiteral("%1, thread %2").arg(c.name).arg(tid),
                       [tid](const CLogModel& model) -> std::optional<TreeItem> {
                           for (const auto& process : model.m_processes)
                               for (const auto& thread : process->m_threads)
                                   if (thread->m_tid == tid) return TreeItem(thread.get());
                           return std::nullopt;
                       });
        }
    }

    // A JAS log a line at a time and in three pieces, for each of its users.
    QFile jas(test::kJasSample);
    QVERIFY(jas.open(QIODevice::ReadOnly));
    const QByteArray jasBytes = jas.readAll();
    const std::vector<int> jasEnds = LineEnds(jasBytes);
    const int third = int(jasEnds.size()) / 3;
    // A few lines first: a single line does not read as a log yet.
    const std::vector<int> jasLines(jasEnds.begin() + 5, jasEnds.end());
    for (const std::string user : {"JDE", "DEMO"}) {
        const PickNode pick = [user](const CLogModel& model) -> std::optional<TreeItem> {
            const auto it = model.m_jasUsers.find(user);
            if (it == model.m_jasUsers.end()) return std::nullopt;
            return TreeItem(it->second.get());
        };
        GrowInCuts(jasBytes, jasLines, QString::fromStdString("JAS a line at a time, " + user),
                   pick);
        GrowInCuts(jasBytes, {jasEnds[5], jasEnds[third] + 7, jasEnds[2 * third], jasEnds.back()},
                   QString::fromStdString("JAS in pieces, " + user), pick);
    }
}

void FollowTest::newJasUsersComeInNameOrder() {
    Fixture f;
    const QString path = f.temp.Path("jas.log");
    QFile sample(test::kJasSample);
    QVERIFY(sample.open(QIODevice::ReadOnly));
    WriteFile(path, sample.readAll());
    CLogDocument* document = f.Open(path);
    QVERIFY(document);
    CThreadTreeModel& tree = document->Frame()->ThreadView()->Tree();
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList users = Labels(tree);
    QVERIFY(!users.contains("AAAFIRST"));
    document->SetFollow(true);
    QSignalSpy grew(document, &CLogDocument::ModelGrew);
    WriteFile(path,
              "22 Sep 2013 16:50:00,000 [APP   ] AAAFIRST - [RUNTIME]         P01012_W01012B, "
              "Event Starts : Find\n"
              "22 Sep 2013 16:50:01,000 [APP   ] ZZZLAST - [RUNTIME]         P01012_W01012B, "
              "Event Starts : Find\n",
              true);
    QTRY_VERIFY_WITH_TIMEOUT(grew.count() >= 1, kWaitMs);
    users << "AAAFIRST"
          << "ZZZLAST";
    users.sort();
    // A read may meet the append half written: what is left comes with the next step.
    QTRY_COMPARE_WITH_TIMEOUT(Labels(tree), users, kWaitMs);
}

void FollowTest::aClearedLogIsReadAfresh() {
    Fixture f;
    const QString path = f.temp.Path("live.log");
    WriteFile(path, KStart() + KLine("09:00:01.000000", 1300, 10, "one"));
    CLogDocument* document = f.Open(path);
    QVERIFY(document);
    document->SetFollow(true);
    QSignalSpy analyzed(document, &CLogDocument::Analyzed);
    // Cut back to its start in one step, as a clear of the debug file does: a
    // rewrite would let the follow or the read afresh meet the file empty.
    QVERIFY(QFile::resize(path, KStart().size()));
    QTRY_VERIFY_WITH_TIMEOUT(analyzed.count() >= 1, kWaitMs);
    // The cut is seen either between two reads or by the read it happened under.
    const QString note = f.frame->statusBar()->currentMessage();
    QVERIFY2(note.endsWith(path + ": the log was cut; read afresh") ||
                 note.endsWith(path + ": the log cannot be read: cut while read; read afresh"),
             qPrintable(note));
    QCOMPARE(Labels(document->Frame()->ThreadView()->Tree()),
             QStringList({"Process - 1200", "  Thread - 3400"}));
    // Following goes on with the new file.
    QVERIFY(document->Following());
    QTRY_VERIFY_WITH_TIMEOUT(document->FollowJob() != nullptr, kWaitMs);
    QSignalSpy grew(document, &CLogDocument::ModelGrew);
    WriteFile(path, KLine("09:00:05.000000", 1300, 10, "two"), true);
    QTRY_VERIFY_WITH_TIMEOUT(grew.count() >= 1, kWaitMs);
    QCOMPARE(document->Frame()->ThreadView()->Tree().rowCount(), 2);
}

void FollowTest::aCancelledReadTurnsFollowOff() {
    Fixture f;
    const QString path = f.temp.Path("live.log");
    WriteFile(path, KStart());
    CLogDocument* document = f.Open(path);
    QVERIFY(document);
    f.frame->Action(ID_FOLLOW)->trigger();
    QVERIFY(document->Following());
    QSignalSpy analyzed(document, &CLogDocument::Analyzed);
    document->Analyze();
    document->CancelLoad();
    QTRY_VERIFY_WITH_TIMEOUT(analyzed.count() == 1, kWaitMs);
    QVERIFY(!document->Following());
    QVERIFY(!document->FollowJob());
    QVERIFY(!f.frame->Action(ID_FOLLOW)->isChecked());
}

void FollowTest::aCompressedLogIsNotFollowed() {
    Fixture f;
    const QString plain = f.temp.Path("jde.log");
    WriteFile(plain, KStart());
    const QString packed = plain + ".gz";
    QCOMPARE(
        std::system(
            QStringLiteral("gzip -c '%1' > '%2'").arg(plain, packed).toLocal8Bit().constData()),
        0);
    QAction* follow = f.frame->Action(ID_FOLLOW);
    CLogDocument* plainDocument = f.Open(plain);
    QVERIFY(plainDocument);
    QVERIFY(follow->isEnabled());
    const QString plainTip = follow->toolTip();

    CLogDocument* document = f.Open(packed);
    QVERIFY(document);
    QVERIFY(!follow->isEnabled());
    QVERIFY2(follow->toolTip().contains("compressed"), qPrintable(follow->toolTip()));
    document->SetFollow(true);  // whoever asks
    QVERIFY(!document->Following());
    QVERIFY(!document->FollowJob());

    f.frame->Router().Close(document);
    QVERIFY(QTest::qWaitFor([&] { return f.frame->Router().Active() == plainDocument; }, 5000));
    QVERIFY(follow->isEnabled());
    QCOMPARE(follow->toolTip(), plainTip);
}

void FollowTest::aLongWayBehindIsTakenInPieces() {
    // Each read takes at most 4 MiB, so no one filing holds the window up;
    // the next piece follows at once, not a second later.
    Fixture f;
    const QString path = f.temp.Path("live.log");
    WriteFile(path, KStart());
    CLogDocument* document = f.Open(path);
    QVERIFY(document);
    document->SetFollow(true);
    QSignalSpy grew(document, &CLogDocument::ModelGrew);
    QByteArray more;
    const int lines = 120000;  // about 9 MiB
    for (int i = 0; i < lines; ++i)
        more += KLine("09:00:01.000000", 1200, 3400 + i % 4, "SELECT * FROM PRODDTA.F0101");
    QVERIFY(more.size() > 8 << 20);
    WriteFile(path, more, true);
    QTRY_COMPARE_WITH_TIMEOUT(document->Model()->m_entries.size(), std::size_t(lines) + 1, 20000);
    QVERIFY(grew.count() >= 3);
}

QTEST_MAIN(FollowTest)
#include "FollowTest.moc"
