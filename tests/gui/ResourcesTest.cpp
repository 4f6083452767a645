#include "app/Commands.h"
#include "resources/ImageStrips.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace sondar::gui;

class ResourcesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitResources(); }
    void strips_data();
    void strips();
    void toolbarImages();
};

namespace {

// Every picture draws something at the toolbar size.
void CheckPicture(const QPixmap& pixmap, const QString& what) {
    QVERIFY2(!pixmap.isNull(), qPrintable(what));
    const QImage image = pixmap.toImage();
    QCOMPARE(image.size(), QSize(16, 15));
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += image.pixelColor(x, y).alpha() > 128;
    QVERIFY2(opaque > 20, qPrintable(what));
}

}  // namespace

void ResourcesTest::strips_data() {
    QTest::addColumn<int>("strip");
    QTest::addColumn<int>("count");
    QTest::newRow("entries") << int(Strip::Entries) << 23;
    QTest::newRow("cache") << int(Strip::Cache) << 11;
}

void ResourcesTest::strips() {
    QFETCH(int, strip);
    QFETCH(int, count);
    const auto which = Strip(strip);
    QCOMPARE(StripCount(which), count);
    QSet<QByteArray> seen;
    for (int i = 0; i < count; ++i) {
        const QPixmap image = StripImage(which, i);
        CheckPicture(image, QStringLiteral("image %1").arg(i));
        const QImage pixels = image.toImage().convertToFormat(QImage::Format_ARGB32);
        seen.insert(
            QByteArray(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes()));
    }
    QCOMPARE(seen.size(), count);  // no two pictures alike
    QVERIFY(StripImage(which, count).isNull());
    QVERIFY(StripImage(which, -1).isNull());

    // A contact sheet to look at: SONDAR_CONTACT_SHEET=dir writes one PNG per strip.
    const QString dir = qEnvironmentVariable("SONDAR_CONTACT_SHEET");
    if (dir.isEmpty()) return;
    constexpr int scale = 4;
    QImage sheet(count * (16 * scale + 8) + 8, 15 * scale + 30, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < count; ++i) {
        const int x = 8 + i * (16 * scale + 8);
        painter.drawPixmap(QRect(x, 8, 16 * scale, 15 * scale), StripImage(which, i));
        painter.drawText(QRect(x, 12 + 15 * scale, 16 * scale, 16), Qt::AlignCenter,
                         QString::number(i));
    }
    painter.end();
    QVERIFY(sheet.save(dir + QStringLiteral("/strip-%1.png").arg(count)));
}

void ResourcesTest::toolbarImages() {
    for (const CommandText& command : AllCommands()) {
        if (!command.m_image) continue;
        CheckPicture(ToolbarIcon(QString::fromLatin1(command.m_image)).pixmap(kImageSize),
                     QString::fromLatin1(command.m_image));
    }
    CheckPicture(ToolbarIcon(":/toolbar/find.svg").pixmap(kImageSize), "find");
}

QTEST_MAIN(ResourcesTest)
#include "ResourcesTest.moc"
