// Loads that end, are cancelled or are closed while their progress dialog is
// on show, many times over: nothing may be deleted while one of its own calls
// runs (the sanitizer build turns such a fault into a failure).

#include "TestSupport.h"

#include "app/Commands.h"
#include "documents/DocumentArea.h"
#include "documents/LogDocument.h"
#include "frame/DocumentRouter.h"
#include "frame/MainFrame.h"
#include "model/LogModel.h"
#include "views/ChildFrame.h"

#include <QAction>
#include <QFile>
#include <QProgressDialog>
#include <QTest>

#include <chrono>
#include <optional>
#include <random>
#include <thread>

using namespace sondar;
using namespace sondar::gui;

// Freed memory is overwritten, so that a call running on in an object deleted
// under it (inside Qt's own code, which the sanitizer does not watch) reads
// garbage and fails at once instead of by chance.
extern "C" const char* __asan_default_options() {
    return "max_free_fill_size=4096:free_fill_byte=165";
}

namespace {

// A kernel log of a few megabytes: the sample over and over.
QString BigLog(const test::CTempSettings& temp) {
    QFile sample(test::kKernelSample);
    if (!sample.open(QIODevice::ReadOnly)) return {};
    const QByteArray lines = sample.readAll();
    const QString path = temp.Path(QStringLiteral("big.log"));
    QFile big(path);
    if (!big.open(QIODevice::WriteOnly)) return {};
    for (int i = 0; i < 200; ++i)
        big.write(lines);
    return path;
}

bool ProgressShown(const CMainFrame& frame) {
    for (const QProgressDialog* dialog : frame.findChildren<QProgressDialog*>())
        if (dialog->isVisible()) return true;
    return false;
}

struct Opening {
    CLogDocument* document = nullptr;
    std::optional<OpenOutcome> outcome;
};

// Starts an open whose progress dialog shows at once.
void StartOpen(test::CFrameFixture& f, const QString& path, Opening& opening) {
    opening = {};
    f.frame->Router().Open(path, [&opening](OpenOutcome o) { opening.outcome = o; });
    opening.document = f.frame->Router().Pending(f.frame->Router().PendingCount() - 1);
    opening.document->SetProgressDelay(0);
}

}  // namespace

class LoadStressTest : public QObject {
    Q_OBJECT
private slots:
    void endOfLoadWaitingBehindProgress();
    void opensCancelsAndClosesManyTimes();
};

// The UI thread is held while the worker reads to the end, so the last
// progress steps and the end of the load arrive together, with the dialog
// on show: the first step must not run the end of the load under itself.
void LoadStressTest::endOfLoadWaitingBehindProgress() {
    test::CFrameFixture f;
    const QString path = BigLog(f.temp);
    QVERIFY(!path.isEmpty());
    for (int round = 0; round < 4; ++round) {
        Opening opening;
        StartOpen(f, path, opening);
        QTRY_VERIFY_WITH_TIMEOUT(ProgressShown(*f.frame) || opening.outcome, 10000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        QTRY_VERIFY_WITH_TIMEOUT(opening.outcome.has_value(), 30000);
        QCOMPARE(*opening.outcome, OpenOutcome::Shown);
        QVERIFY(!ProgressShown(*f.frame));
    }
    QCOMPARE(f.frame->Documents().DocumentCount(), 4);
    QVERIFY(f.notifier.m_texts.isEmpty());
    f.frame->Action(ID_CLOSE_ALL)->trigger();
    QCOMPARE(f.frame->Documents().DocumentCount(), 0);
}

// Opens, cancels, re-reads and closes in a fixed pseudo-random mix, with the
// UI thread now and then held so that progress piles up behind it.
void LoadStressTest::opensCancelsAndClosesManyTimes() {
    test::CFrameFixture f;
    const QString path = BigLog(f.temp);
    QVERIFY(!path.isEmpty());
    std::mt19937 random(14);
    auto chance = [&random](int percent) { return int(random() % 100) < percent; };
    auto pause = [&random] {
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
    };
    int shown = 0;
    for (int round = 0; round < 40; ++round) {
        Opening opening;
        StartOpen(f, path, opening);
        if (chance(50)) QTest::qWait(int(random() % 60));
        pause();
        switch (random() % 4) {
            case 0:  // cancelled at once, or while the dialog is up
                opening.document->CancelLoad();
                break;
            case 1:  // the dialog's own Cancel button
                if (ProgressShown(*f.frame))
                    for (QProgressDialog* dialog : f.frame->findChildren<QProgressDialog*>())
                        if (dialog->isVisible()) dialog->cancel();
                break;
            case 2:  // everything open goes while this one reads
                f.frame->Action(ID_CLOSE_ALL)->trigger();
                break;
            default:  // left to finish
                break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(opening.outcome.has_value(), 30000);
        if (*opening.outcome == OpenOutcome::Shown) ++shown;
        if (CLogDocument* active = f.frame->Router().Active(); active && chance(40)) {
            // Read the file again and stop that as well, or close it under the dialog.
            active->SetProgressDelay(0);
            f.frame->Action(ID_ANALYZE)->trigger();
            QTest::qWait(int(random() % 30));
            pause();
            if (chance(50))
                active->CancelLoad();
            else
                f.frame->Action(ID_FILE_CLOSE)->trigger();
            QTest::qWait(int(random() % 30));
        }
    }
    QVERIFY(shown > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!ProgressShown(*f.frame), 30000);
    QCOMPARE(f.frame->Router().PendingCount(), 0);
    QVERIFY(f.notifier.m_texts.isEmpty());
    f.frame->Action(ID_CLOSE_ALL)->trigger();
    QCOMPARE(f.frame->Documents().DocumentCount(), 0);
}

QTEST_MAIN(LoadStressTest)
#include "LoadStressTest.moc"
