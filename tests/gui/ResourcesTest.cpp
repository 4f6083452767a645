/*
 * Checks that the program's pictures load and draw something at the toolbar size. They are reached
 * by different routes: the image strips, a walk through the resource tree, the decorations of live
 * models, and the images named by commands. Each route hands its pixmaps to CheckPicture, which
 * records a failure but returns only from itself, so a caller that wants to stop asks Qt Test
 * whether the current test has failed. The resources are set up once, before the first test.
 */
#include "TestSupport.h"

#include "app/Commands.h"
#include "documents/LogDocument.h"
#include "frame/MainFrame.h"
#include "models/CacheModel.h"
#include "panes/CachePane.h"
#include "panes/PaneSet.h"
#include "resources/ImageStrips.h"
#include "views/ChildFrame.h"
#include "views/DetailView.h"
#include "views/ThreadView.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace sondar;
using namespace sondar::gui;

class ResourcesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitResources(); }
    void strips_data();
    void strips();
    void everyResourcePictureDraws();
    void everyPictureTheViewsShowIsDrawn_data();
    void everyPictureTheViewsShowIsDrawn();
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
    // Of the 240 pixels more than 20 must be over half opaque, so an empty picture or a few stray
    // dots fail. A faint wash with alpha 128 or less counts as nothing.
    QVERIFY2(opaque > 20, qPrintable(what));
}

// A decoration as a picture at the strip's size: a pixmap or an icon.
QPixmap Picture(const QVariant& decoration) {
    // Only a variant that really holds a QIcon is rendered at the strip's size. Anything else is
    // read as a pixmap and keeps its own size for CheckPicture to judge; without a pixmap the
    // result is null and fails there.
    if (decoration.canConvert<QIcon>() && decoration.typeId() == QMetaType::QIcon)
        return decoration.value<QIcon>().pixmap(kImageSize);
    return decoration.value<QPixmap>();
}

// Every index of a model's first column, depth first.
QList<QModelIndex> AllIndexes(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    QList<QModelIndex> all;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        all.append(index);
        // Children follow their parent directly, so a root with children A and B gives root, A, B.
        // A row without children ends the recursion with an empty list.
        all += AllIndexes(model, index);
    }
    return all;
}

}  // namespace

void ResourcesTest::strips_data() {
    QTest::addColumn<int>("strip");
    QTest::addColumn<QString>("folder");
    QTest::newRow("entries") << int(Strip::Entries) << ":/entries";
    QTest::newRow("cache") << int(Strip::Cache) << ":/cache";
}

// A strip is its folder's pictures by the index their names start with: none
// left out, no index without its picture, no two pictures alike.
void ResourcesTest::strips() {
    QFETCH(int, strip);
    QFETCH(QString, folder);
    const auto which = Strip(strip);
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    // This comes before the loop because files is indexed by strip position there; equal sizes
    // keep files[i] in range.
    QCOMPARE(StripCount(which), files.size());
    QSet<QByteArray> seen;
    for (int i = 0; i < StripCount(which); ++i) {
        // Two padded digits make name order equal index order: index 3 needs a name starting with
        // 03-, and a gap or a repeated number shifts the names and fails here.
        QVERIFY2(files[i].startsWith(QStringLiteral("%1-").arg(i, 2, 10, QChar('0'))),
                 qPrintable(files[i]));
        const QPixmap image = StripImage(which, i);
        CheckPicture(image, files[i]);
        // One common format makes the bytes comparable. At four bytes a pixel the rows have no
        // padding, so only pixel values enter the set, 960 bytes for a picture of 16 by 15.
        const QImage pixels = image.toImage().convertToFormat(QImage::Format_ARGB32);
        seen.insert(
            QByteArray(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes()));
    }
    QCOMPARE(seen.size(), StripCount(which));  // no two pictures alike
    QVERIFY(StripImage(which, StripCount(which)).isNull());
    QVERIFY(StripImage(which, -1).isNull());

    // A contact sheet to look at: SONDAR_CONTACT_SHEET=dir writes one PNG per strip.
    const QString dir = qEnvironmentVariable("SONDAR_CONTACT_SHEET");
    if (dir.isEmpty()) return;
    const int count = StripCount(which);
    constexpr int scale = 4;
    // Each cell is 72 pixels wide, the picture scaled to 64 plus a gap of 8, so picture 1 starts
    // at x 80. The height of 90 holds the 60 pixel picture and its number, which ends at 88.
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

// Every picture the resources hold draws something at the toolbar size.
void ResourcesTest::everyResourcePictureDraws() {
    int pictures = 0;
    QDirIterator it(":/", {"*.svg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(":/qt-project.org")) continue;  // Qt's own
        CheckPicture(ToolbarIcon(path).pixmap(kImageSize), path);
        ++pictures;
    }
    QVERIFY(pictures > 0);
}

void ResourcesTest::everyPictureTheViewsShowIsDrawn_data() {
    QTest::addColumn<QString>("log");
    QTest::newRow("kernel sample") << test::kKernelSample;
    QTest::newRow("JAS sample") << test::kJasSample;
    QTest::newRow("nested calls") << QStringLiteral(SONDAR_GUI_FIXTURES "/nested-calls.log");
    QTest::newRow("caches, errors, SQL") << QStringLiteral(SONDAR_GUI_FIXTURES "/panes-kernel.log");
}

// What the thread tree, the detail view and the Cache Details pane draw for
// every node of a log: a picture of the strip's size, never an empty one.
void ResourcesTest::everyPictureTheViewsShowIsDrawn() {
    QFETCH(QString, log);
    test::CFrameFixture f;
    CLogDocument* document = f.Open(log);
    QVERIFY(document);
    QTreeView& tree = *document->Frame()->ThreadView();
    const QAbstractItemModel& detail = *document->Frame()->DetailView()->model();
    const QAbstractItemModel& caches = *f.frame->Panes().Cache()->Caches();
    int nodes = 0;
    for (const QModelIndex& node : AllIndexes(*tree.model())) {
        CheckPicture(Picture(node.data(Qt::DecorationRole)), node.data().toString());
        tree.selectionModel()->select(
            node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Gathered again after each selection, since the selected node decides what the two models
        // hold and earlier indexes may no longer be valid.
        const QList<QModelIndex> shown = AllIndexes(detail) + AllIndexes(caches);
        QVERIFY(!shown.isEmpty());
        for (const QModelIndex& index : shown) {
            CheckPicture(Picture(index.data(Qt::DecorationRole)), index.data().toString());
            // A failed check inside CheckPicture does not leave this function, so the loop stops
            // here at the first bad picture.
            if (QTest::currentTestFailed()) return;
            ++nodes;
        }
        if (QTest::currentTestFailed()) return;
    }
    QVERIFY(nodes > 0);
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
