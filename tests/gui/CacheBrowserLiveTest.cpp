// End to end: a cache of the running simulator, its layout from the shipped
// definition file, fetched through the real agent library and shown with
// every member decoded, MATH_NUMERIC through the built number formatter.

#include "LiveSupport.h"
#include "TestSupport.h"

#include "cache/CacheDSView.h"
#include "cache/CacheDoc.h"
#include "cache/CacheRecordsModel.h"
#include "cache/CdsFile.h"
#include "process/ProcessImages.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

using namespace sondar;
using namespace sondar::gui;

class CacheBrowserLiveTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void recordsOfALiveCache();
};

void CacheBrowserLiveTest::recordsOfALiveCache() {
    test::CPrivateRuntime runtime;
    test::CSimulator sim({"--log", runtime.FilePath(QStringLiteral("sim.log")), "--seed", "3"});
    QVERIFY(sim.m_process.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo::exists(runtime.FilePath(QStringLiteral("sondar-agent/%1.sock").arg(sim.Pid()))),
        5000);

    test::CBuiltLibraryLoader loader;
    int error = 0;
    QString reason;
    const std::unique_ptr<ILibrary> kernel =
        loader.Load(QStringLiteral("libjdekrnl.so"), error, reason);
    QVERIFY2(kernel, qPrintable(reason));
    test::CRecordingNotifier notifier;
    CacheServices services;
    services.m_notifier = &notifier;
    services.m_loader = &loader;
    services.m_formatter =
        reinterpret_cast<FormatMathNumericFn>(kernel->Resolve("FormatMathNumeric", error));
    QVERIFY(services.m_formatter);

    CCacheDoc doc(services);
    std::string problem;
    QVERIFY2(LoadCdsFile(SONDAR_SAMPLES "/OrderHeader.cds", doc.Structure(), problem),
             problem.c_str());
    doc.m_processId = sim.Pid();
    doc.m_cacheHandle = QStringLiteral("0A4A1CC0");
    doc.CreateFrame();  // the views take the structure, as when the browser opens
    QSignalSpy refreshed(&doc, &CCacheDoc::Refreshed);
    doc.RefreshData();
    QVERIFY(refreshed.wait(10000));
    QCOMPARE(notifier.m_texts, QStringList());

    const CCacheRecordsModel& rows = doc.Records();
    QCOMPARE(rows.rowCount(), 12);
    QCOMPARE(rows.columnCount(), 7);
    QCOMPARE(rows.headerData(0, Qt::Horizontal).toString(), QStringLiteral("szOrderType 2 3"));
    // Record i: "SO", 5001 + i, i + 1, 125.50 * (i + 1), 2024-03-(i % 28 + 1), "00070", i even.
    const QStringList first = {"SO", "5001", "1", "125.50", "3/1/2024", "00070", "True"};
    const QStringList last = {"SO", "5012", "12", "1506.00", "3/12/2024", "00070", "False"};
    for (int column = 0; column < 7; ++column) {
        QCOMPARE(rows.index(0, column).data().toString(), first[column]);
        QCOMPARE(rows.index(11, column).data().toString(), last[column]);
    }

    // An unknown handle: "Invalid Cache", no rows.
    doc.Frame()->StructureView()->SetHandle(QStringLiteral("0x1234"));
    doc.RefreshData();
    QVERIFY(refreshed.wait(10000));
    QCOMPARE(notifier.m_texts, QStringList{"Invalid Cache"});
    QCOMPARE(rows.rowCount(), 0);

    // The simulator ends (it stays a zombie until it is waited for, which
    // counts as ended): Refresh Data says so instead of "Invalid Cache".
    doc.Frame()->StructureView()->SetHandle(QStringLiteral("0A4A1CC0"));
    const std::uint32_t pid = sim.Pid();
    ::kill(pid_t(pid), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!IsProcessRunning(pid), 5000);
    doc.RefreshData();
    QVERIFY(refreshed.wait(10000));
    QCOMPARE(notifier.m_texts.last(), QString("Process %1 has ended").arg(pid));
    QCOMPARE(doc.RecordCountText(), QString("No records: process %1 has ended").arg(pid));
}

QTEST_MAIN(CacheBrowserLiveTest)
#include "CacheBrowserLiveTest.moc"
