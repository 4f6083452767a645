/*
 * Checks that a look picked by its command is stored and applied again by the next main frame,
 * that the looks differ in window colour, and that a settings font is the largest one its line
 * height allows. A look's id is also its command id, so the same number is read from the store and
 * used to find the checked action. InitResources runs once before the test functions, and frames
 * are built on a temporary settings store.
 */
#include "TestSupport.h"

#include "app/Commands.h"
#include "frame/Actions.h"
#include "frame/Looks.h"
#include "frame/MainFrame.h"
#include "resources/ImageStrips.h"
#include "views/ViewSetup.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QTest>

using namespace sondar;
using namespace sondar::gui;

class LooksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitResources(); }
    void looksStoredAndApplied();
    void looksAreDistinct();
    void fontHeightIsTheCellHeight_data();
    void fontHeightIsTheCellHeight();
};

void LooksTest::looksStoredAndApplied() {
    test::CTempSettings temp;
    auto store = temp.Store();
    {
        auto frame = test::ShownFrame(*store);
        QCOMPARE(frame->Look(), 210);
        QVERIFY(frame->Action(210)->isChecked());
        frame->Action(ID_LOOK_OFFICE_2007_AQUA)->trigger();
        QVERIFY(frame->Action(218)->isChecked());
        QVERIFY(!frame->Action(210)->isChecked());
        frame->close();
    }
    QCOMPARE(temp.Store()->ApplicationLook(), 218);

    ApplyLook(ID_LOOK_2000);  // something else, so the next start has to apply 218 itself
    auto next = test::MakeFrame(*store);
    // The stored look has to be in place before the frame is first shown, so the checks below run
    // on a hidden one.
    QVERIFY(!next->isVisible());
    QCOMPARE(QApplication::palette().color(QPalette::Window),
             LookFor(ID_LOOK_OFFICE_2007_AQUA).m_palette().color(QPalette::Window));
    QCOMPARE(QApplication::style()->name(), QString("fusion"));
    QVERIFY(next->Action(218)->isChecked());
}

void LooksTest::looksAreDistinct() {
    QSet<QRgb> windows;
    for (const Look& look : AllLooks())
        windows.insert(look.m_palette().color(QPalette::Window).rgb());
    // The set drops repeats, so two looks with the same window colour would make it smaller than
    // the list.
    QCOMPARE(windows.size(), int(AllLooks().size()));
    // The three families: classic, light and dark.
    QCOMPARE(QString(LookFor(ID_LOOK_2000).m_style), QString("Windows"));
    QVERIFY(LookFor(ID_LOOK_OFFICE_2007_BLACK).m_palette().color(QPalette::Window).lightness() <
            100);
    QVERIFY(LookFor(ID_LOOK_VS_2008).m_palette().color(QPalette::Window).lightness() > 200);
    // An id that belongs to no look falls back to 210, the look a fresh store starts with.
    QCOMPARE(LookFor(4711).m_id, 210);
}

void LooksTest::fontHeightIsTheCellHeight_data() {
    QTest::addColumn<int>("height");
    QTest::newRow("stored default") << 14;
    QTest::newRow("small") << 9;
    QTest::newRow("large") << 40;
}

// The settings' font height is the whole line: ascent and descent fit in it.
void LooksTest::fontHeightIsTheCellHeight() {
    QFETCH(int, height);
    const QFont font = SettingsFont("Courier New", height);
    // Qt gives -1 here for a font sized in points, so this also demands a size in pixels.
    QVERIFY(font.pixelSize() > 0);
    QVERIFY(QFontMetrics(font).height() <= height);
    QFont larger = font;
    larger.setPixelSize(font.pixelSize() + 1);
    QVERIFY(QFontMetrics(larger).height() > height);  // the largest that fits
}

QTEST_MAIN(LooksTest)
#include "LooksTest.moc"
