/*
 * Drives the writing of a marker message into an open log and checks the bytes on disk, the
 * notifier and the model. The log tests build a fixture that opens a temporary copy of a sample,
 * then replace the message prompt with a lambda so that no dialog blocks the run. That prompt must
 * be set before WriteMessage is called. The last test works on the dialog alone, without a log.
 */
#include "TestSupport.h"

#include "documents/LogDocument.h"
#include "model/LogModel.h"
#include "resources/ImageStrips.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

using namespace sondar;
using namespace sondar::gui;

class WriteMessageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void appendsTheMarkerAndReadsItBack();
    void cancelWritesNothing();
    void aLogThatIsGoneIsToldAndNoDialogShows();
    void dialog();
};

namespace {

// A file that can't be opened gives the same empty array as an empty file, so absence has to be
// tested with QFile::exists.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// 7 March 2026, 14:05:09.042 UTC.
std::chrono::system_clock::time_point Fixed() {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(1772892309042));
}

// A copy of the kernel sample opened with its first thread (4576/3268) selected.
struct CWriteFixture {
    // Uses frame to build path, which works because frame is declared first. A constructor can't
    // report failure, so each test checks document before using it.
    CWriteFixture() : path(frame.temp.Path("jde.log")) {
        QFile::copy(test::kKernelSample, path);
        document = frame.Open(path);
        if (!document) return;
        CThreadView& tree = *document->Frame()->ThreadView();
        // The inner index is the first top-level row, the outer one its first child: the thread
        // whose ids go into the marker.
        tree.setCurrentIndex(tree.Tree().index(0, 0, tree.Tree().index(0, 0)));
        document->SetMarkerClock(Fixed);
    }
    test::CFrameFixture frame;
    QString path;
    CLogDocument* document = nullptr;
};

}  // namespace

void WriteMessageTest::initTestCase() {
    InitResources();
    // The expected marker shows 14:05:09, the UTC reading of the fixed clock; tzset makes the C
    // library take up the new zone.
    qputenv("TZ", "UTC");
    tzset();
}

void WriteMessageTest::appendsTheMarkerAndReadsItBack() {
    CWriteFixture f;
    QVERIFY(f.document);
    const QByteArray before = Bytes(f.path);
    f.document->SetMessagePrompt([](QWidget*) {
        return std::optional<QString>(QString::fromUtf8("hello\nw\u00f6rld \u4e16"));
    });
    f.document->WriteMessage();
    // U+00F6 is written as the single byte F6, while U+4E16 becomes a question mark.
    QCOMPARE(Bytes(f.path),
             before +
                 "Mar 07 14:05:09.042000 - 4576/3268 [SONDAR MESSAGE] - \t[SONDAR MESSAGE]"
                 "hello\nw\xf6rld ?\n");
    QVERIFY(f.frame.notifier.m_texts.isEmpty());

    // Read back after Analyze: the marker is the thread's last entry.
    const std::size_t entries = f.document->Doc().Model().m_entries.size();
    // The spy must exist before Analyze starts, or the signal could be missed.
    QSignalSpy analyzed(f.document, &CLogDocument::Analyzed);
    f.document->Analyze();
    QVERIFY(analyzed.wait(10000));
    const CLogModel& model = f.document->Doc().Model();
    QCOMPARE(model.m_entries.size(), entries + 2);  // the line break made a second line
    const auto& thread = model.m_processes.front()->m_threads.front();
    QCOMPARE(thread->m_tid, 3268u);
    bool marked = false;
    for (const CLogDetail* entry : thread->m_entries)
        marked = marked || entry->m_kind == EntryKind::MarkerMessage;
    QVERIFY(marked);
}

void WriteMessageTest::cancelWritesNothing() {
    CWriteFixture f;
    QVERIFY(f.document);
    const QByteArray before = Bytes(f.path);
    // An empty optional means cancelled, which differs from an optional holding an empty string.
    f.document->SetMessagePrompt([](QWidget*) { return std::optional<QString>(); });
    f.document->WriteMessage();
    QCOMPARE(Bytes(f.path), before);
}

void WriteMessageTest::aLogThatIsGoneIsToldAndNoDialogShows() {
    CWriteFixture f;
    QVERIFY(f.document);
    QVERIFY(QFile::remove(f.path));
    bool asked = false;
    f.document->SetMessagePrompt([&asked](QWidget*) {
        asked = true;
        return std::optional<QString>("x");
    });
    f.document->WriteMessage();
    QVERIFY(!asked);
    QCOMPARE(f.frame.notifier.m_texts, QStringList({"Failed to open file for writing"}));
    QVERIFY(f.frame.notifier.m_details.front().startsWith(f.path));
    // The failed write must not have created the file anew.
    QVERIFY(!QFile::exists(f.path));
}

void WriteMessageTest::dialog() {
    CMessageDlg dialog;
    QCOMPARE(dialog.windowTitle(), QString("Sondar Message"));
    QCOMPARE(dialog.Message(), QString());
    dialog.Field()->setPlainText("two\nlines");
    QCOMPARE(dialog.Message(), QString("two\nlines"));
}

QTEST_MAIN(WriteMessageTest)
#include "WriteMessageTest.moc"
