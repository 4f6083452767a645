/*
 * Tests the cache browser from the parsing of its edit fields up to the main frame's menus, with a
 * fake in place of the agent: one global cache serves records through a fetch function that a fake
 * loader hands out. That cache is reset to two records before each test. A fetch started by a
 * document ends later and is announced by its Refreshed signal, so tests wait for it before they
 * read fetched rows or messages. The fake logs the mode and record size of each call, which lets a
 * test prove that nothing was asked for.
 */
#include "TestSupport.h"
#include "app/Commands.h"
#include "cache/CacheDSView.h"
#include "cache/CacheFetch.h"
#include "cache/CacheRecordsModel.h"
#include "documents/DocumentArea.h"
#include "documents/LogDocument.h"
#include "frame/CacheBrowsers.h"
#include "frame/MainFrame.h"
#include "frame/SondarApp.h"
#include "models/CacheModel.h"
#include "panes/CachePane.h"
#include "panes/PaneSet.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <climits>
#include <cstring>
#include <functional>
#include <mutex>

using namespace sondar;
using namespace sondar::gui;
using namespace sondar::gui::test;

namespace {

// A cache as the agent would serve it: the cursor counts the records handed out.
struct FakeCache {
    std::uint32_t m_pid = 4242;
    std::uint64_t m_handle = 0xA1B0;
    bool m_exists = true;
    std::vector<std::vector<unsigned char>> m_records;
    std::vector<std::int32_t> m_modes;
    std::vector<std::int32_t> m_sizes;
    // Called as the record of this index is handed out (the user's Cancel, say).
    std::size_t m_hookAt = SIZE_MAX;
    // Runs while the fake holds g_lock, which is not recursive, so a hook must not fetch or take
    // the lock itself.
    std::function<void()> m_hook;
};
FakeCache g_cache;
std::mutex g_lock;

// Plays the agent's side of the fetch. A check call answers 0 or 3 and leaves cursor and record
// alone. Otherwise the cursor is the index of the record wanted and moves on by one; past the end,
// or for an unknown cache, it goes back to 0. With two records it runs 0, 1, 2, 0.
std::int32_t FakeFetch(std::uint32_t pid, std::uint64_t cache, std::uint64_t* cursor, void* record,
                       std::int32_t recordSize, std::int32_t mode) {
    std::lock_guard lock(g_lock);
    // Logged before the cache is looked up, so refused calls are counted too.
    g_cache.m_modes.push_back(mode);
    g_cache.m_sizes.push_back(recordSize);
    const bool known = g_cache.m_exists && pid == g_cache.m_pid && cache == g_cache.m_handle;
    if (mode == kCacheCheck) return known ? 0 : 3;
    const std::size_t next = std::size_t(*cursor);
    if (!known || next >= g_cache.m_records.size()) {
        *cursor = 0;
        return 1;
    }
    // Only the record's own bytes are written: a shorter record leaves the rest.
    if (next == g_cache.m_hookAt && g_cache.m_hook) g_cache.m_hook();
    const auto& bytes = g_cache.m_records[next];
    // The smaller of the two sizes bounds the copy, so neither the stored record nor the caller's
    // buffer is overrun.
    std::memcpy(record, bytes.data(), std::min(bytes.size(), std::size_t(recordSize)));
    *cursor = next + 1;
    return 0;
}

// Builds the bytes of one record by hand: name at 0, count at 8, date at 12, flag at 18. The
// offsets must agree with Layout(), or the decoded columns show other values.
std::vector<unsigned char> Record(const char16_t* name, std::int32_t count, int year, int month,
                                  int day, bool flag) {
    std::vector<unsigned char> r(22, 0);
    // Takes up to four UTF-16 units, low byte first, so "ABC" gives 41 00 42 00 43 00 and two zero
    // bytes. A name of four units fills the field without a terminator.
    for (int i = 0; i < 4 && name[i]; ++i) {
        r[std::size_t(2 * i)] = static_cast<unsigned char>(name[i] & 0xFF);
        r[std::size_t(2 * i + 1)] = static_cast<unsigned char>(name[i] >> 8);
    }
    std::memcpy(&r[8], &count, 4);
    const std::int16_t date[3] = {std::int16_t(year), std::int16_t(month), std::int16_t(day)};
    std::memcpy(&r[12], date, 6);
    // Sets one byte of the four-byte flag; the other three keep the zeros from the vector's
    // construction.
    r[18] = flag ? 1 : 0;
    return r;
}

// JCHAR szName[4] (8), int nCount (4), JDEDATE jdDate (6), BOOL bFlag (4): 22 bytes.
CCacheDS Layout() {
    CCacheDS ds;
    // The members follow each other without padding: 8 + 4 + 6 = 18 is where bFlag begins. A C
    // compiler would normally align it to 20 and make the struct 24 bytes long.
    ds.ParseStructure(
        u"typedef struct { JCHAR szName[4]; int nCount; JDEDATE jdDate; BOOL bFlag; } T");
    return ds;
}

// A browser of the layout above whose agent library loads and fetches from the fake.
struct CLiveBrowser {
    CLiveBrowser(std::uint32_t pid, const char* handle) {
        loader.m_present = {CSondarApp::kAgentLibrary};
        loader.m_entryPoints.insert(QStringLiteral("JDECacheFetchProcessor"),
                                    reinterpret_cast<void*>(&FakeFetch));
        services.m_notifier = &notifier;
        services.m_loader = &loader;
        // The document takes its copy of the services: they are complete by now.
        doc = std::make_unique<CCacheDoc>(services);
        doc->Structure() = Layout();
        // Set before a test calls CreateFrame, because the views take their first texts from these
        // fields.
        doc->m_processId = pid;
        doc->m_cacheHandle = QString::fromLatin1(handle);
    }
    // Members are destroyed in reverse order, so doc goes first, while the notifier and loader
    // that its services point to still exist. Keep doc last.
    CRecordingNotifier notifier;
    CFakeLoader loader;
    CacheServices services;
    std::unique_ptr<CCacheDoc> doc;
};

void ResetCache() {
    // Replacing the whole object also clears the logged calls and any hook a test left behind.
    g_cache = FakeCache{};
    // February 29 exists in 2008, a leap year, and February 30 never does, so the pair covers a
    // valid date at its limit and an invalid one.
    g_cache.m_records = {Record(u"ABC", 7, 2008, 2, 29, true),
                         Record(u"XY", -1, 2008, 2, 30, false)};
}

}  // namespace

class CacheBrowserTest : public QObject {
    Q_OBJECT
private slots:
    // The expected texts hold dates such as 2/29/2008 and counts such as 1,502, which depend on
    // the default locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Qt Test calls this before each test function and each data row.
    void init() { ResetCache(); }

    void fieldsParseAsTheAgentExpects_data();
    void fieldsParseAsTheAgentExpects();
    void fetchChecksThenReadsUntilTheCursorEnds();
    void recordsShowOneColumnPerMember();
    void refreshReportsWhatStopsIt();
    void aCancelledFetchSaysTheListIsPartial();
    void refreshReadsTheEditedFields();
    void browseDataOpensAWindowOnlyWhenConfirmed();
    void rightClickProbesTheCacheOfTheNode();
};

void CacheBrowserTest::fieldsParseAsTheAgentExpects_data() {
    QTest::addColumn<QString>("process");
    QTest::addColumn<uint>("pid");
    QTest::addColumn<QString>("handle");
    QTest::addColumn<qulonglong>("value");
    QTest::newRow("plain") << "4242" << 4242u << "A1B0" << qulonglong(0xA1B0);
    // Leading blanks are skipped and the process id is decimal, so the x ends it at 17; the handle
    // is hexadecimal, with its prefix and leading zeros making no difference.
    QTest::newRow("prefix and blanks") << "  17x" << 17u << " 0x0000A1B0" << qulonglong(0xA1B0);
    QTest::newRow("stops at other text") << "12 34" << 12u << "0xFFg1" << qulonglong(0xFF);
    // Text without digits is not an error: both fields give 0.
    QTest::newRow("no digits") << "abc" << 0u << "zz" << qulonglong(0);
    QTest::newRow("0x without a digit") << "" << 0u << "0xg" << qulonglong(0);
    // Sixteen f digits are the largest handle that fits; a wider one is refused in
    // refreshReportsWhatStopsIt.
    QTest::newRow("full 64 bits") << "+5" << 5u << "ffffffffffffffff" << ~qulonglong(0);
}

void CacheBrowserTest::fieldsParseAsTheAgentExpects() {
    QFETCH(QString, process);
    QFETCH(uint, pid);
    QFETCH(QString, handle);
    QFETCH(qulonglong, value);
    QCOMPARE(ParseProcessId(process.toStdU16String()), pid);
    // The expected optional holds a value in every row, so a handle without digits must come back
    // as 0 and not as an empty optional.
    QCOMPARE(ParseCacheHandle(handle.toStdU16String()), std::optional<std::uint64_t>(value));
}

void CacheBrowserTest::fetchChecksThenReadsUntilTheCursorEnds() {
    FetchedRecords records;
    // The second record is shorter: the buffer keeps the first one's tail.
    g_cache.m_records[1].resize(4);
    QCOMPARE(FetchRecords(&FakeFetch, 4242, 0xA1B0, 22, records), FetchResult::Fetched);
    // One check, two records, and a last read that sets the cursor back to 0 and so ends the loop.
    QCOMPARE(g_cache.m_modes, (std::vector<std::int32_t>{1, 0, 0, 0}));
    QCOMPARE(records.m_count, std::size_t(2));
    QCOMPARE(std::memcmp(records.Record(1) + 4, g_cache.m_records[0].data() + 4, 18), 0);
    QCOMPARE(records.Record(1)[0], (unsigned char)'X');

    g_cache.m_modes.clear();
    QCOMPARE(FetchRecords(&FakeFetch, 4242, 0xBEEF, 22, records), FetchResult::InvalidCache);
    // The failed check is the only call: an unknown cache is never read from.
    QCOMPARE(g_cache.m_modes, std::vector<std::int32_t>{1});
    // The object still held two records from the fetch above, so a failure must also empty it.
    QCOMPARE(records.m_count, std::size_t(0));

    // A first fetch that leaves the cursor at 0: no rows, no error.
    g_cache.m_records.clear();
    QCOMPARE(FetchRecords(&FakeFetch, 4242, 0xA1B0, 22, records), FetchResult::Fetched);
    QCOMPARE(records.m_count, std::size_t(0));
}

void CacheBrowserTest::recordsShowOneColumnPerMember() {
    CCacheRecordsModel model(nullptr);
    // Attached before the model is filled, so that it follows the model's change signals and fails
    // the test when they do not match the rows and columns.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetStructure(Layout());
    QCOMPARE(model.columnCount(), 4);
    // A header is the member's name, the size of one element and the number of elements: JCHAR
    // szName[4] gives 2 and 4, and the single six-byte date gives 6 and 1.
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("szName 2 4"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("jdDate 6 1"));
    QCOMPARE(model.rowCount(), 0);

    FetchedRecords records;
    // The size passed must be that of the structure the model was given, since the model decodes
    // the bytes by that layout.
    FetchRecords(&FakeFetch, 4242, 0xA1B0, 22, records);
    model.SetRecords(std::move(records));
    QCOMPARE(model.rowCount(), 2);
    const QStringList first = {"ABC", "7", "2/29/2008", "True"};
    const QStringList second = {"XY", "-1", QString(), "False"};  // 2008/2/30 is no date
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(model.index(0, c).data().toString(), first[c]);
        QCOMPARE(model.index(1, c).data().toString(), second[c]);
    }

    // A structure without members: rows that show nothing.
    model.SetStructure(CCacheDS{});
    QCOMPARE(model.columnCount(), 0);
    QCOMPARE(model.rowCount(), 0);
}

void CacheBrowserTest::refreshReportsWhatStopsIt() {
    CRecordingNotifier notifier;
    CFakeLoader loader;
    CacheServices services;
    services.m_notifier = &notifier;
    services.m_loader = &loader;
    bool running = true;
    // The flag is captured by reference, so the test can end the process later without building a
    // new document.
    services.m_isRunning = [&running](std::uint32_t pid) { return pid == 4242 && running; };
    CCacheDoc doc(services);
    doc.Structure() = Layout();
    doc.m_processId = 4242;
    doc.m_cacheHandle = QStringLiteral("0x0000A1B0");
    doc.m_available = true;
    QSignalSpy refreshed(&doc, &CCacheDoc::Refreshed);

    doc.RefreshData();  // no agent library
    // value() gives an empty string for an index past the end, so an absent message fails the
    // comparison instead of stopping on an index assertion.
    QCOMPARE(notifier.m_texts.value(0), QStringLiteral("Cannot Load E1Agent.DLL"));
    QCOMPARE(loader.m_loaded, QStringList{CSondarApp::kAgentLibrary});

    loader.m_present = {CSondarApp::kAgentLibrary};
    doc.RefreshData();  // no fetch entry point
    QCOMPARE(notifier.m_texts.value(1), QStringLiteral("Get Proc address failed"));
    // Both failures sent Refreshed from within RefreshData itself, so there was nothing to wait
    // for.
    QCOMPARE(refreshed.count(), 2);

    loader.m_entryPoints.insert(QStringLiteral("JDECacheFetchProcessor"),
                                reinterpret_cast<void*>(&FakeFetch));
    doc.RefreshData();
    // wait() counts only signals that arrive after it is called, so it has to follow the refresh
    // directly, before control returns to the event loop.
    QVERIFY(refreshed.wait(5000));
    QCOMPARE(notifier.m_texts.size(), 2);
    QCOMPARE(doc.Records().rowCount(), 2);
    QCOMPARE(doc.RecordCountText(), QStringLiteral("2 records"));
    // The first logged call is the check, so even that one is given the full record size of the
    // structure.
    QCOMPARE(g_cache.m_sizes.front(), 22);

    // The cache went away: the rows go, the document learns it is unavailable.
    g_cache.m_exists = false;
    doc.RefreshData();
    // Read before the wait: the old rows are gone as soon as the refresh begins, not when its
    // answer arrives.
    QCOMPARE(doc.Records().rowCount(), 0);
    QVERIFY(refreshed.wait(5000));
    QCOMPARE(notifier.m_texts.value(2), QStringLiteral("Invalid Cache"));
    QCOMPARE(doc.RecordCountText(), QStringLiteral("No records: invalid cache"));
    QVERIFY(!doc.m_available);

    // The process itself has ended: that is what the user is told.
    running = false;
    doc.RefreshData();
    QVERIFY(refreshed.wait(5000));
    QCOMPARE(notifier.m_texts.value(3), QStringLiteral("Process 4242 has ended"));
    QCOMPARE(doc.RecordCountText(), QStringLiteral("No records: process 4242 has ended"));
    // Takes this message out again, so the next two are found at indexes 3 and 4. Texts and
    // details belong together by index, so both lists lose the same entry.
    notifier.m_texts.removeAt(3);
    notifier.m_details.removeAt(3);

    // A record too large for the agent is refused before anything is fetched.
    g_cache.m_modes.clear();
    doc.Structure().ParseStructure(u"typedef struct { char big[20000000]; } B");
    doc.RefreshData();
    // Three messages were left, so the refusal has added exactly one, and it did so without a
    // wait.
    QCOMPARE(notifier.m_texts.size(), 4);
    QVERIFY(g_cache.m_modes.empty());

    // A handle wider than 64 bits names no cache: nothing is asked for, not
    // even the handle it would wrap to.
    g_cache.m_exists = true;
    doc.Structure() = Layout();
    // Set to true again so that the last checks can see the refresh clear it.
    doc.m_available = true;
    // Seventeen hexadecimal digits: 2 to the power 64 plus A1B0, which cut to 64 bits is the
    // handle of the fake cache.
    doc.m_cacheHandle = QStringLiteral("0x1000000000000A1B0");
    doc.RefreshData();
    QCOMPARE(notifier.m_texts.value(4), QStringLiteral("Invalid Cache"));
    QCOMPARE(notifier.m_details.value(4), QStringLiteral("The handle does not fit in 64 bits."));
    QVERIFY(g_cache.m_modes.empty());
    QVERIFY(!doc.m_available);
    QCOMPARE(doc.Records().rowCount(), 0);
}

void CacheBrowserTest::aCancelledFetchSaysTheListIsPartial() {
    CLiveBrowser live(4242, "a1b0");
    CRecordingNotifier& notifier = live.notifier;
    CCacheDoc& doc = *live.doc;
    CCacheFrame* frame = doc.CreateFrame();
    // Added to the two records of the reset, these make 1,502.
    for (int i = 0; i < 1500; ++i)
        g_cache.m_records.push_back(Record(u"R", i, 2024, 3, 1, false));
    // The user cancels as the 1,001st record comes in.
    g_cache.m_hookAt = 1000;
    // The hook fires inside the fetch call for index 1000, before that record is copied. The 1,000
    // records before it are kept and this one is not, but it shows that the cache holds at least
    // 1,001.
    g_cache.m_hook = [&doc] { doc.StopFetch(); };
    QSignalSpy refreshed(&doc, &CCacheDoc::Refreshed);
    doc.RefreshData();
    QVERIFY(refreshed.wait(5000));
    QCOMPARE(doc.Records().rowCount(), 1000);
    const QString partial(
        "Fetched 1,000 of at least 1,001 records: the fetch was cancelled, so the list is partial");
    QCOMPARE(doc.RecordCountText(), partial);
    QCOMPARE(frame->RecordCount()->text(), partial);
    // A cancel is the user's own choice, so it is told in the record count only and raises no
    // message.
    QVERIFY(notifier.m_texts.isEmpty());

    // Without this the next fetch would be cancelled at the same record. The fake cache is changed
    // only after Refreshed, when no fetch is reading it.
    g_cache.m_hook = nullptr;
    doc.RefreshData();
    QVERIFY(refreshed.wait(5000));
    QCOMPARE(frame->RecordCount()->text(), QStringLiteral("1,502 records"));
    // A single record checks the singular form of the count.
    g_cache.m_records.resize(1);
    doc.RefreshData();
    QVERIFY(refreshed.wait(5000));
    QCOMPARE(frame->RecordCount()->text(), QStringLiteral("1 record"));
}

void CacheBrowserTest::refreshReadsTheEditedFields() {
    // Process 1 and handle 0x1 do not exist in the fake, so rows can appear only if the refresh
    // takes the values typed into the fields.
    CLiveBrowser live(1, "0x1");
    CRecordingNotifier& notifier = live.notifier;
    CCacheDoc& doc = *live.doc;
    CCacheFrame* frame = doc.CreateFrame();
    QCOMPARE(frame->StructureView()->ProcessEdit()->text(), QStringLiteral("1"));
    QCOMPARE(frame->StructureView()->HandleEdit()->text(), QStringLiteral("0x1"));

    frame->StructureView()->ProcessEdit()->setText(QStringLiteral("4242"));
    frame->StructureView()->HandleEdit()->setText(QStringLiteral("a1b0"));
    QSignalSpy refreshed(&doc, &CCacheDoc::Refreshed);
    doc.RefreshData();
    QVERIFY(refreshed.wait(5000));
    QCOMPARE(frame->DataView()->model()->rowCount(), 2);
    QVERIFY(notifier.m_texts.isEmpty());
}

void CacheBrowserTest::browseDataOpensAWindowOnlyWhenConfirmed() {
    CFrameFixture fixture;
    CFakeLoader loader;
    bool confirm = false;
    int asked = 0;
    CacheServices services;
    services.m_notifier = &fixture.notifier;
    services.m_loader = &loader;
    services.m_isCacheAvailable = [](std::uint32_t pid, const std::string& handle) {
        return pid == 4242 && handle == "0x0000A1B0";
    };
    // Stands in for the dialog that asks for the structure: false means that the user backed out.
    // It also gives false for other names, so the confirmed case below fails if the names are not
    // passed on correctly.
    services.m_define = [&](QWidget*, const QString& name, const QString& instance,
                            CCacheDS& structure) {
        ++asked;
        if (name != QStringLiteral("OrderCache") || instance != QStringLiteral("OrderCache_1"))
            return false;
        if (confirm) structure = Layout();
        return confirm;
    };
    loader.m_present = {CSondarApp::kAgentLibrary};
    loader.m_entryPoints.insert(QStringLiteral("JDECacheFetchProcessor"),
                                reinterpret_cast<void*>(&FakeFetch));
    CCacheBrowsers browsers(*fixture.frame, services);

    // The cache is available and the library loads, so the missing confirmation alone keeps the
    // browser from opening.
    QVERIFY(!browsers.BrowseData(4242, "0x0000A1B0", "OrderCache", "OrderCache_1"));
    QVERIFY(g_cache.m_modes.empty());  // nothing fetched for a browser never shown
    QCOMPARE(asked, 1);
    QVERIFY(browsers.Documents().empty());
    QCOMPARE(fixture.frame->Documents().DocumentCount(), 0);

    confirm = true;
    CCacheDoc* doc = browsers.BrowseData(4242, "0x0000A1B0", "OrderCache", "OrderCache_1");
    QVERIFY(doc);
    QVERIFY(doc->m_available);
    QCOMPARE(fixture.frame->Documents().DocumentCount(), 1);
    QCOMPARE(fixture.frame->Documents().CurrentDocument(), doc->Frame());
    QCOMPARE(fixture.frame->windowTitle(), QStringLiteral("Cache Browser: OrderCache - Sondar"));
    QCOMPARE(fixture.frame->ActiveDocumentKind(), DocumentKind::Cache);
    QVERIFY(fixture.Menus().contains(QStringLiteral("Cache")));
    QVERIFY(!fixture.Menus().contains(QStringLiteral("Session")));
    QVERIFY(fixture.frame->Action(ID_REFRESH_DATA)->isEnabled());
    // The columns come from the structure and are there at once. The rows come from a fetch begun
    // inside BrowseData, before a spy could be attached, so the next step polls for them.
    QCOMPARE(doc->Frame()->DataView()->model()->columnCount(), 4);
    // The records come with the window, without a Refresh Data.
    QTRY_COMPARE_WITH_TIMEOUT(doc->Records().rowCount(), 2, 5000);
    QCOMPARE(doc->Frame()->RecordCount()->text(), QStringLiteral("2 records"));
    QVERIFY(fixture.notifier.m_texts.isEmpty());

    // The toolbar's Refresh Data acts on the active browser.
    g_cache.m_records.pop_back();
    QSignalSpy refreshed(doc, &CCacheDoc::Refreshed);
    // Goes through the frame's action and not the document, which tests that the command reaches
    // the active browser.
    fixture.frame->Action(ID_REFRESH_DATA)->trigger();
    QVERIFY(refreshed.wait(5000));
    QCOMPARE(doc->Records().rowCount(), 1);

    fixture.frame->Action(ID_FILE_CLOSE)->trigger();
    // The document is no longer held after the close, so doc must not be used from here on.
    QVERIFY(browsers.Documents().empty());
    QCOMPARE(fixture.frame->Documents().DocumentCount(), 0);
    QCOMPARE(fixture.frame->ActiveDocumentKind(), DocumentKind::None);
    QVERIFY(!fixture.frame->Action(ID_REFRESH_DATA)->isEnabled());
}

void CacheBrowserTest::rightClickProbesTheCacheOfTheNode() {
    CFrameFixture fixture;
    CLogDocument* document = fixture.Open(QStringLiteral(SONDAR_GUI_FIXTURES "/panes-kernel.log"));
    QVERIFY(document);
    QTreeView& threads = *document->Frame()->ThreadView();
    threads.selectionModel()->select(
        threads.model()->index(0, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    CCachePane& pane = *fixture.frame->Panes().Cache();
    QTreeView& tree = *pane.Content();
    pane.show();
    // An item inside a collapsed branch has no rectangle, so the tree must be shown and expanded
    // before a click position can be computed.
    tree.expandAll();
    const QModelIndex cache = pane.Caches()->index(0, 0);
    const QModelIndex operation = pane.Caches()->index(1, 0, cache);
    QVERIFY(operation.isValid());

    std::vector<std::pair<std::uint32_t, std::string>> probed;
    bool alive = false;
    bool running = false;
    // Logs each question and gives the answer the test has currently set, so the number of probes
    // can be checked at the end.
    pane.SetCacheProbe([&](std::uint32_t pid, const std::string& handle) {
        probed.emplace_back(pid, handle);
        return alive;
    });
    pane.SetProcessCheck([&running](std::uint32_t) { return running; });
    std::vector<const CCacheAnalysis::CCache*> browse;
    connect(&pane, &CCachePane::BrowseDataRequested, this,
            [&browse](const CCacheAnalysis::CCache& asked) { browse.push_back(&asked); });

    // An operation node: it is selected, but its cache is probed.
    const QPoint at = tree.visualRect(operation).center();
    // The first point is in viewport coordinates and finds the node, the second is the same point
    // on the screen. The call returns with the popup still open, so the test can inspect it and
    // must hide it.
    QVERIFY(!pane.OfferBrowseData(at, tree.viewport()->mapToGlobal(at)));
    QCOMPARE(tree.currentIndex(), operation);
    QCOMPARE(probed.size(), std::size_t(1));
    QCOMPARE(probed[0].first, 100u);
    QCOMPARE(probed[0].second, std::string("0000A1B0"));
    // The popup says why there is no Browse Data, and offers none.
    QVERIFY(pane.BrowseMenu()->isVisible());
    QVERIFY(!pane.BrowseAction()->isEnabled());
    QVERIFY(pane.ReasonAction()->isVisible());
    QCOMPARE(pane.ReasonAction()->text(), QStringLiteral("No Browse Data: process 100 has ended"));
    // Triggering a disabled action does nothing, so no request may arrive.
    pane.BrowseAction()->trigger();
    QVERIFY(browse.empty());
    pane.BrowseMenu()->hide();
    // The probe still fails but the process now runs, so the popup has to give the other reason.
    running = true;
    QVERIFY(!pane.OfferBrowseData(at, tree.viewport()->mapToGlobal(at)));
    QCOMPARE(pane.ReasonAction()->text(),
             QStringLiteral("No Browse Data: process 100 does not hold cache 0000A1B0, or its "
                            "agent does not answer"));
    pane.BrowseMenu()->hide();

    alive = true;
    QVERIFY(pane.OfferBrowseData(at, tree.viewport()->mapToGlobal(at)));
    QVERIFY(pane.BrowseMenu()->isVisible());
    QVERIFY(pane.BrowseAction()->isEnabled());
    QVERIFY(!pane.ReasonAction()->isVisible());
    pane.BrowseAction()->trigger();
    pane.BrowseMenu()->hide();
    QCOMPARE(browse.size(), std::size_t(1));
    QCOMPARE(browse[0]->m_name, std::string("OrderCache"));

    // Empty space below the nodes: nothing selected, nothing probed.
    const QPoint below(5, tree.viewport()->height() - 2);
    // Makes sure that the point is really empty: a tree tall enough to fill the viewport would put
    // a node there.
    QVERIFY(!tree.indexAt(below).isValid());
    QVERIFY(!pane.OfferBrowseData(below, tree.viewport()->mapToGlobal(below)));
    // The three right-clicks on the operation node made one probe each, and the click on empty
    // space added none.
    QCOMPARE(probed.size(), std::size_t(3));
}

QTEST_MAIN(CacheBrowserTest)
#include "CacheBrowserTest.moc"
