// A log document publishes each model it reads once, and whatever shows a
// model holds it: rows stay whole after their document reads its file again
// or closes, until they are told to empty, and a document the panes do not
// show can be read again or closed without touching them.

#include "PaneTestSupport.h"
#include "TestSupport.h"

#include "documents/DocumentArea.h"
#include "documents/LogDocument.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "load/LoadLog.h"
#include "model/CallTree.h"
#include "model/FindEntries.h"
#include "model/LogModel.h"
#include "models/CacheModel.h"
#include "models/DetailModel.h"
#include "models/FindModel.h"
#include "models/ThreadTreeModel.h"
#include "panes/CachePane.h"
#include "panes/ErrorPane.h"
#include "panes/FindPane.h"
#include "panes/LongTasksPane.h"
#include "panes/PaneSet.h"
#include "panes/TimingGapsPane.h"
#include "views/ChildFrame.h"
#include "views/ThreadView.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <optional>
#include <vector>

using namespace sondar;
using namespace sondar::gui;
using test::Cells;

namespace {

// Each test loads log files, keeps the resulting models by shared pointer, and compares pointer
// identity and displayed text before and after a later event such as another read, a failed read,
// a close or a clear. Reads finish asynchronously, so the tests that use documents connect their
// slots first, start the read and then let the event loop run until the document's signal arrives.
// Cells and TreeText turn item models into plain strings, which stay comparable after the model
// behind them has been replaced or freed. The last test skips documents and loads its models
// directly to check the lookup from object to tree node.
const QString kPanesLog = QStringLiteral(SONDAR_GUI_FIXTURES "/panes-kernel.log");

using Tester = QAbstractItemModelTester;
// In this mode a model that breaks the item model contract fails the running test, instead of only
// writing a warning.
constexpr auto kReport = QAbstractItemModelTester::FailureReportingMode::QtTest;

// A tree's labels, depth first, each child indented by two blanks.
QStringList TreeText(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    // Only column 0 is read. Each level of the recursion puts its two blanks in front of the lines
    // it got back, so a node "a" with child "b" and grandchild "c" gives "a", "  b", "    c". An
    // empty model gives an empty list, which the check after clearing relies on.
    QStringList lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        lines.append(index.data().toString());
        for (const QString& child : TreeText(model, index))
            lines.append("  " + child);
    }
    return lines;
}

// A document of its own, outside any frame, with its log read.
std::unique_ptr<CLogDocument> OpenAlone(const CProgramSettings& settings, INotifier& notifier,
                                        const QString& path) {
    // The returned pointer is the owner, so a test can destroy the document at a moment of its
    // choosing.
    auto document = std::make_unique<CLogDocument>(settings, notifier, nullptr);
    std::optional<OpenOutcome> outcome;
    // Connected before Open, so that an outcome reported while Open is still running would not be
    // missed.
    QObject::connect(document.get(), &CLogDocument::Opened,
                     [&outcome](OpenOutcome o) { outcome = o; });
    document->Open(path);
    // The order of the two conditions matters: the outcome is read only after the wait has shown
    // that there is one. A timeout and any outcome other than Shown both give null, which the
    // caller has to check.
    if (!QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 10000) ||
        *outcome != OpenOutcome::Shown)
        return nullptr;
    return document;
}

// Selects a top-level row of the thread tree and drops whatever was selected before, so exactly
// one process is selected afterwards.
void Select(CLogDocument& document, int process) {
    CThreadView& tree = *document.Frame()->ThreadView();
    tree.selectionModel()->select(tree.Tree().index(process, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace

// QtTest runs the private slots in the order they are declared. Each builds its own documents or
// models, so none depends on what an earlier one left behind.
class PublishedModelTest : public QObject {
    Q_OBJECT
private slots:
    void modelChangedOncePerRead();
    void rowsOutliveTheirDocument();
    void panesShowingAnotherLogStayPut();
    void treeFindsNodesByTheirObject();
};

// Three reads of one path are counted: a good file, a missing file and a file of unknown format.
// Analyzed goes 1, 2, 3, while the models sent go 1, 1, 2, because the missing file sends none.
void PublishedModelTest::modelChangedOncePerRead() {
    test::CFrameFixture f;
    const QString path = f.temp.Path(QStringLiteral("read-again.log"));
    // The test works on a copy because it later deletes the file and writes other bytes under the
    // same name.
    QVERIFY(QFile::copy(test::kKernelSample, path));
    CLogDocument* document = f.Open(path);
    QVERIFY(document);
    // Holding this pointer keeps the first model alive after the document drops it. The new model
    // therefore cannot land at the same address, and comparing the two pointers is meaningful.
    const std::shared_ptr<const CLogModel> first = document->Model();
    const std::size_t firstEntries = first->m_entries.size();
    QVERIFY(firstEntries > 0);
    std::vector<std::shared_ptr<const CLogModel>> sent;
    bool swappedFirst = true;
    // Runs parallel to the list of sent models, so the order of signal and message can be checked
    // after the read has ended.
    std::vector<qsizetype> saidBefore;  // messages already given at each signal
    // The slot is connected after the file was opened, so the model of that first read is not
    // counted. The flag is combined with its old value each time: one signal sent too early leaves
    // it false for good.
    connect(document, &CLogDocument::ModelChanged, this,
            [&](const std::shared_ptr<const CLogModel>& model) {
                sent.push_back(model);
                saidBefore.push_back(f.notifier.m_texts.size());
                // Sent after the swap, with the model the tree then shows.
                swappedFirst = swappedFirst && document->Model() == model &&
                               document->Frame()->ThreadView()->Tree().Model() == model;
            });
    int analyzed = 0;
    connect(document, &CLogDocument::Analyzed, this, [&analyzed] { ++analyzed; });

    document->Analyze();
    QTRY_COMPARE_WITH_TIMEOUT(analyzed, 1, 10000);
    QCOMPARE(sent.size(), std::size_t(1));
    QVERIFY(swappedFirst);
    QVERIFY(sent[0] != first);
    QCOMPARE(sent[0]->m_entries.size(), firstEntries);
    // The model read first is still whole for whoever holds it.
    QCOMPARE(first->m_entries.size(), firstEntries);
    // Reading the last entry reaches into the old model's storage, which a check of the size alone
    // would not do.
    QCOMPARE(first->m_entries[firstEntries - 1]->m_index, std::uint32_t(firstEntries - 1));

    // A read that fails keeps the model and announces nothing.
    QVERIFY(QFile::remove(path));
    // Analyzed also comes after a read that failed. It marks the end of an attempt, so its count
    // rises to 2 while the number of models sent stays at 1.
    document->Analyze();
    QTRY_COMPARE_WITH_TIMEOUT(analyzed, 2, 10000);
    QCOMPARE(sent.size(), std::size_t(1));
    // Compares pointers: the document must keep the very same model, not an equal one read again.
    QCOMPARE(document->Model(), sent[0]);
    QCOMPARE(f.notifier.m_texts, QStringList{"Failed to open file."});
    QCOMPARE(document->Frame()->ThreadView()->Tree().rowCount(), int(sent[0]->m_processes.size()));

    // A file of no known format replaces the model with an empty one, and says so.
    QFile binary(path);
    QVERIFY(binary.open(QIODevice::WriteOnly));
    // The length is given because the bytes end in zeros, at which a plain C string would stop: 1
    // + 3 + 3 + 3 = 10. The literal is split after the first byte because E is a hex digit and
    // would otherwise be taken into the escape.
    binary.write(
        QByteArray("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10));
    // Closing writes out the buffered bytes, so the document finds the whole file when it reads.
    binary.close();
    // The message of the failed read has to go first, or the count noted at the next signal would
    // start at 1 instead of 0.
    f.notifier.m_texts.clear();
    document->Analyze();
    QTRY_COMPARE_WITH_TIMEOUT(analyzed, 3, 10000);
    QCOMPARE(sent.size(), std::size_t(2));
    QVERIFY(swappedFirst);
    QVERIFY(sent[1]->m_entries.empty());
    QCOMPARE(document->Frame()->ThreadView()->Tree().rowCount(), 0);
    QCOMPARE(f.notifier.m_texts, QStringList{"Error: Cannot determine tracing log format"});
    // The views followed the empty model before the message came up over them.
    QCOMPARE(saidBefore.back(), qsizetype(0));
}

// Without a frame nothing fills the panes by itself, so the test hands each list its part of the
// model and alone decides when it is emptied.
void PublishedModelTest::rowsOutliveTheirDocument() {
    // Settings and notifier are declared before the document that is given references to them, so
    // they are destroyed after it.
    CProgramSettings settings;
    test::CRecordingNotifier notifier;
    std::unique_ptr<CLogDocument> document = OpenAlone(settings, notifier, kPanesLog);
    QVERIFY(document);
    // These are plain references into the first model and do not keep it alive. They are used only
    // to fill the lists, before the document reads again.
    const CLogModel& model = *document->Model();
    const CProcess& process = *model.m_processes[0];

    CLongTasksPane tasks(QFont(), nullptr);
    CErrorPane errors(QFont(), nullptr);
    CTimingGapsPane gaps(nullptr);
    CCachePane caches(QFont(), notifier, nullptr);
    CFindModel hits;
    CThreadTreeModel tree;
    CDetailModel detail;
    // The testers stay attached through filling, the second read, the document's end and the
    // clearing, so a wrong reset signal in any of these steps is reported.
    const Tester testers[] = {{tasks.Entries(), kReport}, {errors.Entries(), kReport},
                              {gaps.Entries(), kReport},  {caches.Caches(), kReport},
                              {&hits, kReport},           {&tree, kReport},
                              {&detail, kReport}};
    tasks.Fill(document->Model(), process.m_bsfnAnalysis, process.m_sqlAnalysis);
    errors.Fill(document->Model(), process.m_errors);
    gaps.Fill(document->Model());
    // This pointer refers to the cache analysis but shares ownership of the whole model. The pane
    // thus keeps the model alive through a part of it, and has to give that up before the model
    // can expire. The process must have a cache analysis, as it is dereferenced unchecked.
    caches.Fill(
        std::shared_ptr<const CCacheAnalysis>(document->Model(), &*process.m_cacheAnalysis));
    hits.SetHits(document->Model(), FindEntries(model, "JDB_"));
    tree.Build(document->Model());
    detail.SetTree(document->Model(), CCallTree::Build({model.m_format, model.m_hasUbe},
                                                       process.m_threads[0]->m_entries));
    // Reads all seven lists afresh on each call, in a fixed order, so two results can be compared
    // as a whole.
    const auto shown = [&] {
        return QList<QStringList>{Cells(*tasks.Entries()),
                                  Cells(*errors.Entries()),
                                  Cells(*gaps.Entries()),
                                  TreeText(*caches.Caches()),
                                  Cells(hits),
                                  TreeText(tree),
                                  TreeText(detail)};
    };
    // The rows are kept as text. None may be empty, or the later comparisons would also hold for
    // lists that never showed anything.
    const QList<QStringList> before = shown();
    for (const QStringList& rows : before)
        QVERIFY(!rows.isEmpty());

    // Read again, then gone: every list still shows the rows it was given.
    std::optional<bool> analyzed;
    connect(document.get(), &CLogDocument::Analyzed, this, [&analyzed] { analyzed = true; });
    document->Analyze();
    QTRY_VERIFY_WITH_TIMEOUT(analyzed.has_value(), 10000);
    // Shows that the second read really replaced the document's model while the pane kept the old
    // one.
    QVERIFY(document->Model().get() != tasks.Entries()->Model().get());
    QCOMPARE(shown(), before);
    document.reset();
    QCOMPARE(shown(), before);

    // Told to empty, they let the model go.
    const std::weak_ptr<const CLogModel> held = hits.Model();
    // A weak pointer watches the model without holding it. It must still be alive here, so that
    // its end below can be put down to the clearing.
    QVERIFY(!held.expired());
    tasks.Clear();
    errors.Clear();
    gaps.Clear();
    caches.Clear();
    hits.Clear();
    // The thread tree has no separate clear here: building it from null empties it.
    tree.Build(nullptr);
    detail.Clear();
    // Holds only when the last owner has let go. A single list still keeping its pointer makes it
    // fail.
    QVERIFY(held.expired());
    for (const QStringList& rows : shown())
        QVERIFY(rows.isEmpty());
}

// Both logs are open in one frame. The changes to the log behind come first, because reading the
// shown log again empties the panes that the earlier checks look at.
void PublishedModelTest::panesShowingAnotherLogStayPut() {
    test::CFrameFixture f;
    CLogDocument* shown = f.Open(kPanesLog);
    CLogDocument* other = f.Open(test::kKernelSample);
    QVERIFY(shown && other);
    f.frame->Documents().Activate(shown->Frame());
    Select(*shown, 0);
    CPaneSet& panes = f.frame->Panes();
    QTreeView& tasks = *panes.LongTasks()->Content();
    // Sort order and current row are state that refilling would disturb. A pane filled again with
    // the same rows would show equal text, but a model reset loses the current row.
    tasks.sortByColumn(3, Qt::AscendingOrder);
    tasks.setCurrentIndex(tasks.model()->index(1, 0));
    const QStringList rows = Cells(*tasks.model());
    const QStringList caches = TreeText(*panes.Cache()->Caches());
    QVERIFY(!rows.isEmpty() && !caches.isEmpty());
    // Each check carries the name of the step before it, so a failure tells which one disturbed
    // the panes. A failed check leaves only this lambda.
    auto kept = [&](const char* after) {
        QVERIFY2(panes.ShownModel() == shown->Model().get(), after);
        QVERIFY2(Cells(*tasks.model()) == rows, after);
        QVERIFY2(tasks.currentIndex().row() == 1, after);
        QVERIFY2(TreeText(*panes.Cache()->Caches()) == caches, after);
        QVERIFY2(panes.LongTasks()->HeaderText() == QStringLiteral(" Process: 100"), after);
    };

    // The other log, read again behind the one on show, and closed.
    bool analyzed = false;
    connect(other, &CLogDocument::Analyzed, this, [&analyzed] { analyzed = true; });
    other->Analyze();
    QTRY_VERIFY_WITH_TIMEOUT(analyzed, 10000);
    kept("the other log was read again");
    f.frame->Router().Close(other);
    kept("the other log was closed");

    // The log on show, read again: its tree has no selection, and the panes empty.
    analyzed = false;
    connect(shown, &CLogDocument::Analyzed, this, [&analyzed] { analyzed = true; });
    shown->Analyze();
    QTRY_VERIFY_WITH_TIMEOUT(analyzed, 10000);
    QVERIFY(!panes.ShownModel());
    QCOMPARE(tasks.model()->rowCount(), 0);
    QCOMPARE(panes.Cache()->Caches()->rowCount(), 0);
    QCOMPARE(panes.LongTasks()->HeaderText(), QString());
}

// Lookup goes by the object's address, so both models are held for the whole test. One log
// supplies processes with threads, the other users.
void PublishedModelTest::treeFindsNodesByTheirObject() {
    const std::shared_ptr<const CLogModel> kernel =
        LoadLog(test::kKernelSample.toStdString(), LoadOptions{}).model;
    const std::shared_ptr<const CLogModel> jas =
        LoadLog(test::kJasSample.toStdString(), LoadOptions{}).model;
    QVERIFY(kernel && jas && !kernel->m_processes.empty() && !jas->m_jasUsers.empty());
    CThreadTreeModel tree;
    Tester tester(&tree, kReport);

    tree.Build(kernel);
    for (const auto& process : kernel->m_processes) {
        const QModelIndex node = tree.IndexOf(process.get());
        QVERIFY(node.isValid());
        QCOMPARE(tree.NodeAt(node)->As<CProcess>(), process.get());
        // Asking a node for another type than its own gives null, so callers can test the kind of
        // a node this way.
        QVERIFY(!tree.NodeAt(node)->As<CThread>());
        QVERIFY(node.data().toString().startsWith(
            QStringLiteral("Process - %1 (").arg(process->m_pid)));
        for (const auto& thread : process->m_threads) {
            const QModelIndex child = tree.IndexOf(thread.get());
            QCOMPARE(child.parent(), node);
            QCOMPARE(tree.NodeAt(child)->As<CThread>(), thread.get());
            QVERIFY(child.data().toString().startsWith(
                QStringLiteral("Thread - %1 (").arg(thread->m_tid)));
        }
    }
    // Nothing of another model, and no null object, has a node.
    QVERIFY(!tree.IndexOf(jas->m_jasUsers.begin()->second.get()).isValid());
    // The cast gives the null pointer a type, which a bare nullptr lacks.
    QVERIFY(!tree.IndexOf(static_cast<const CThread*>(nullptr)).isValid());

    tree.Build(jas);
    // Building again replaces the lookup and does not add to it. The kernel model is still alive,
    // so its address cannot belong to an object of the new model.
    QVERIFY(!tree.IndexOf(kernel->m_processes[0].get()).isValid());
    int row = 0;
    // Users take their rows in the order of the container, and their label is the bare name,
    // without a prefix like that of processes.
    for (const auto& [name, user] : jas->m_jasUsers) {
        const QModelIndex node = tree.IndexOf(user.get());
        QCOMPARE(node, tree.index(row++, 0));
        QCOMPARE(tree.NodeAt(node)->As<CJASUser>(), user.get());
        QCOMPARE(node.data().toString(), QString::fromLatin1(name.data(), qsizetype(name.size())));
    }
}

QTEST_MAIN(PublishedModelTest)
#include "PublishedModelTest.moc"
