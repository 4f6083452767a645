/*
 * Checks gap export at two levels: the byte layouts and the choice of layout by extension as plain
 * functions, then whole exports driven through the pane in a frame fixture. In the pane tests a
 * file chooser set on the pane returns the target path, and the result is read back from disk and
 * from the texts the fixture's notifier collected. Expected files are byte strings, so CRLFs,
 * padding and one-byte characters all count. Their rows run from longest gap to shortest, so a
 * test that compares with them must first sort the pane that way.
 */
#include "TestSupport.h"

#include "documents/LogDocument.h"
#include "frame/MainFrame.h"
#include "panes/GapExport.h"
#include "panes/PaneSet.h"
#include "panes/TimingGapsPane.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <sys/resource.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <csignal>
#include <string>

using namespace sondar;
using namespace sondar::gui;

namespace {

const QString kPanesLog = QStringLiteral(SONDAR_GUI_FIXTURES "/panes-kernel.log");

// An unreadable file gives "(missing)" rather than an empty string, so it cannot pass for an empty
// file and shows up plainly in a failed comparison.
std::string Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "(missing)";
    return file.readAll().toStdString();
}

// QVERIFY returns from this helper only: the test is marked as failed, but its body runs on.
void Write(const QString& path, const std::string& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
}

// The small log's gaps, longest first, as the two layouts write them.
const std::string kCsvByGap =
    "Proc/Thread,Timestamp,Gap Duration,Message\r\n"
    "\"100/1\",11:00:00.000000    ,3593.900146,\"Entering JDB_CloseTable( Table = \"\"F0101\"\", "
    "caf\xe9 )\"\r\n"
    "\"100/1\",10:00:00.000000    ,10.000000,\"Entering JDB_OpenTable( Table = F0101)\"\r\n"
    "\"200/3\",10:15:05.000000    ,5.000000,\"Entering JDB_FreeEnv\"\r\n";
// Columns are padded to 14, 19 and 17 characters and the message runs free: "100/1" gets nine
// blanks, "3593.900146" six. Quotes in a message stay single here, where CSV doubles them.
const std::string kTextByGap =
    "Proc/Thread   Timestamp          Gap Duration     Message\r\n"
    "100/1         11:00:00.000000    3593.900146      Entering JDB_CloseTable( Table = "
    "\"F0101\", caf\xe9 )\r\n"
    "100/1         10:00:00.000000    10.000000        Entering JDB_OpenTable( Table = F0101)\r\n"
    "200/3         10:15:05.000000    5.000000         Entering JDB_FreeEnv\r\n";

// A file size limit for this process while it lives: a write beyond it fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process; ignored, it lets the write return an error that the
        // export can report.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit drops. The hard limit stays, so the destructor can raise the soft
        // one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

// The small log open with its first process selected: its gaps are on show.
CTimingGapsPane* ShowGaps(test::CFrameFixture& fixture) {
    CLogDocument* document = fixture.Open(kPanesLog);
    // QVERIFY cannot be used in a function that returns a value, so callers check for null
    // themselves.
    if (!document) return nullptr;
    QTreeView& tree = *document->Frame()->ThreadView();
    tree.selectionModel()->select(tree.model()->index(0, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return fixture.frame->Panes().TimingGaps();
}

}  // namespace

class GapExportTest : public QObject {
    Q_OBJECT
private slots:
    void layoutsByteForByte();
    void layoutByExtension_data();
    void layoutByExtension();
    void exportWritesTheShownOrder();
    void invalidTypeOrCancelWritesNothing();
    void failedWriteKeepsTheOldFile();
    void menuOnlyWithASelectedRow();
};

void GapExportTest::layoutsByteForByte() {
    // The example row, a longer source, and characters above 127: one with a
    // Windows-1252 byte, one without.
    const std::vector<GapExportRow> rows = {
        {"1234/5678", "09:05:03.000123    ", 2.5f, "Fetch done"},
        {"123456789/123456789", "23:59:59.999999    ", 12345.5f, "a,b \"c\" \u20ac \u4e2d"}};
    // CSV quotes source and message, doubles inner quotes and keeps the blanks after the time. The
    // euro sign becomes byte 0x80; U+4E2D, which Windows-1252 lacks, becomes "?".
    QCOMPARE(GapExportBytes(rows, GapLayout::Csv),
             std::string("Proc/Thread,Timestamp,Gap Duration,Message\r\n"
                         "\"1234/5678\",09:05:03.000123    ,2.500000,\"Fetch done\"\r\n"
                         "\"123456789/123456789\",23:59:59.999999    ,12345.500000,"
                         "\"a,b \"\"c\"\" \x80 ?\"\r\n"));
    // Widths are minimums: the 19-character source is not cut to 14 but runs straight into the
    // time.
    QCOMPARE(GapExportBytes(rows, GapLayout::Text),
             std::string("Proc/Thread   Timestamp          Gap Duration     Message\r\n"
                         "1234/5678     09:05:03.000123    2.500000         Fetch done\r\n"
                         "123456789/12345678923:59:59.999999    12345.500000     "
                         "a,b \"c\" \x80 ?\r\n"));
    // With no rows the header line is still written.
    QCOMPARE(GapExportBytes({}, GapLayout::Csv),
             std::string("Proc/Thread,Timestamp,Gap Duration,Message\r\n"));
}

// Qt Test pairs this with layoutByExtension by the _data suffix and runs that test once for each
// row.
void GapExportTest::layoutByExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("layout");  // -1: refused
    QTest::newRow("csv") << "/tmp/TimingGaps.csv" << int(GapLayout::Csv);
    QTest::newRow("upper case") << "GAPS.CSV" << int(GapLayout::Csv);
    QTest::newRow("mixed case text") << "gaps.Txt" << int(GapLayout::Text);
    QTest::newRow("last extension counts") << "gaps.csv.txt" << int(GapLayout::Text);
    QTest::newRow("other") << "gaps.doc" << -1;
    QTest::newRow("none") << "gaps" << -1;
    // The ".csv" belongs to the directory, so the file name itself has no extension.
    QTest::newRow("dotted directory") << "/tmp/a.csv/gaps" << -1;
}

void GapExportTest::layoutByExtension() {
    QFETCH(QString, name);
    QFETCH(int, layout);
    const std::optional<GapLayout> found = GapLayoutOf(name);
    // No layout is folded into -1, so one int column covers both outcomes.
    QCOMPARE(found ? int(*found) : -1, layout);
}

void GapExportTest::exportWritesTheShownOrder() {
    test::CFrameFixture fixture;
    CTimingGapsPane* shown = ShowGaps(fixture);
    QVERIFY(shown);
    CTimingGapsPane& pane = *shown;
    pane.Content()->sortByColumn(2, Qt::DescendingOrder);
    QString target;
    // The target is captured by reference, so assigning it later redirects the next export without
    // a new chooser.
    pane.SetFileChooser([&target] { return target; });

    target = fixture.temp.Path(QStringLiteral("gaps.Txt"));
    pane.ExportAction()->trigger();
    QCOMPARE(Read(target), kTextByGap);
    // The text layout trims the time on the way out only: CSV still has the blanks.
    target = fixture.temp.Path(QStringLiteral("TimingGaps.csv"));
    Write(target, std::string(4096, 'x'));  // an older, longer file is replaced whole
    pane.ExportAction()->trigger();
    QCOMPARE(Read(target), kCsvByGap);
    QCOMPARE(fixture.notifier.m_texts, QStringList());
}

void GapExportTest::invalidTypeOrCancelWritesNothing() {
    test::CFrameFixture fixture;
    CTimingGapsPane& pane = *fixture.frame->Panes().TimingGaps();
    QString target = fixture.temp.Path(QStringLiteral("gaps.doc"));
    pane.SetFileChooser([&target] { return target; });
    pane.Export();
    QCOMPARE(fixture.notifier.m_texts, QStringList{"Invalid file type"});
    QVERIFY(!QFile::exists(target));
    target.clear();  // the dialog cancelled
    pane.Export();
    // Still the one text from "gaps.doc": an empty name ends the export silently.
    QCOMPARE(fixture.notifier.m_texts.size(), 1);
}

void GapExportTest::failedWriteKeepsTheOldFile() {
    test::CFrameFixture fixture;
    CTimingGapsPane* shown = ShowGaps(fixture);
    QVERIFY(shown);
    CTimingGapsPane& pane = *shown;
    const QString target = fixture.temp.Path(QStringLiteral("gaps.csv"));
    Write(target, "old gaps\r\n");
    pane.SetFileChooser([&target] { return target; });
    {
        // The CSV header takes 44 bytes, so the first gap row already passes 64. The block lifts
        // the limit before the later writes, which have to succeed.
        FileSizeLimit limit(64);  // the export is longer
        pane.Export();
    }
    QCOMPARE(Read(target), std::string("old gaps\r\n"));
    QCOMPARE(fixture.notifier.m_texts.size(), 1);
    // Only the path prefix is fixed here; the reason after it is left open.
    QVERIFY2(fixture.notifier.m_texts[0].startsWith(target + QStringLiteral(": ")),
             qPrintable(fixture.notifier.m_texts[0]));
    // Nothing half-written is left beside it.
    const QStringList left =
        QDir(fixture.temp.Path(QString())).entryList(QDir::Files | QDir::Hidden);
    // The listing includes hidden files because a leftover whose name starts with a dot would not
    // appear otherwise.
    QVERIFY2(!left.join(' ').contains(QStringLiteral(".sondar-")), qPrintable(left.join(' ')));

    // A read-only file is refused, even to root; a link is written through.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup));
    // Root passes the system's permission check, so the refusal has to come from the export
    // looking at the file's permissions.
    pane.Export();
    QCOMPARE(Read(target), std::string("old gaps\r\n"));
    QCOMPARE(fixture.notifier.m_texts.size(), 2);
    QCOMPARE(fixture.notifier.m_texts[1], target + QStringLiteral(": the file is read-only"));
    const QString link = fixture.temp.Path(QStringLiteral("linked.csv"));
    const QString shared = fixture.temp.Path(QStringLiteral("shared.csv"));
    Write(shared, "old");
    QVERIFY(QFile::link(shared, link));
    pane.SetFileChooser([&link] { return link; });
    // Needed for the comparison with kCsvByGap; the exports before this one left the old content,
    // so their order did not matter.
    pane.Content()->sortByColumn(2, Qt::DescendingOrder);
    pane.Export();
    QCOMPARE(fixture.notifier.m_texts.size(), 2);
    // Replacing the link with a new file would fail here and leave "old" in the shared file.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(Read(shared), kCsvByGap);
}

void GapExportTest::menuOnlyWithASelectedRow() {
    test::CFrameFixture fixture;
    CTimingGapsPane* shown = ShowGaps(fixture);
    QVERIFY(shown);
    CTimingGapsPane& pane = *shown;
    QCOMPARE(pane.ExportAction()->text(), QStringLiteral("Export"));
    QCOMPARE(pane.ExportAction()->data().toInt(), 32796);
    // The menu is reached as the action's QObject parent, so creating the action under another
    // parent breaks this test.
    auto* menu = qobject_cast<QMenu*>(pane.ExportAction()->parent());
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("Export"));
    QTreeView& view = *pane.Content();
    // ShowGaps selects in the thread tree, not in this list, so no gap row is selected yet.
    emit view.customContextMenuRequested(QPoint(5, 5));
    QVERIFY(!pane.OffersExport());
    QVERIFY(!menu->isVisible());
    view.selectionModel()->select(view.model()->index(1, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QVERIFY(pane.OffersExport());
    emit view.customContextMenuRequested(QPoint(5, 5));
    // Checked right after the emit, so the menu must open without blocking; a modal exec() would
    // not return until it closed.
    QVERIFY(menu->isVisible());
    menu->hide();
}

// Supplies main(). The .moc include below is needed because the Q_OBJECT class is declared in a
// .cpp file.
QTEST_MAIN(GapExportTest)
#include "GapExportTest.moc"
