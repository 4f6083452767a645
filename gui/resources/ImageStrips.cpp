/*
 * Draws the program's icons from SVG resources. A strip is a resource folder whose sorted file
 * list maps an index to a path; StripImage and StripIcon check the index, then render that path.
 * InitResources has to run first, because the file lists are read once, on first use, and then
 * kept.
 */
#include "resources/ImageStrips.h"

#include <QDir>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function that must be found in
// the global one.
static void InitSondarResources() {
    Q_INIT_RESOURCE(sondar);
}

namespace sondar::gui {

namespace {

QPixmap Render(const QString& path, QSize size) {
    QSvgRenderer renderer(path);
    // An unreadable or missing SVG gives a null pixmap.
    if (!renderer.isValid()) return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would show through wherever the SVG paints
    // nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

// The files of one strip in index order: each name starts with its two-digit index.
const QStringList& StripFiles(Strip strip) {
    static const QStringList entries =
        QDir(QStringLiteral(":/entries")).entryList(QDir::Files, QDir::Name);
    static const QStringList cache =
        QDir(QStringLiteral(":/cache")).entryList(QDir::Files, QDir::Name);
    return strip == Strip::Entries ? entries : cache;
}

QString StripPath(Strip strip, int index) {
    const QString folder =
        strip == Strip::Entries ? QStringLiteral(":/entries/") : QStringLiteral(":/cache/");
    return folder + StripFiles(strip).at(index);
}

}  // namespace

void InitResources() {
    InitSondarResources();
}

int StripCount(Strip strip) {
    return int(StripFiles(strip).size());
}

QPixmap StripImage(Strip strip, int index) {
    // StripPath indexes the list with at(), which requires a valid index.
    if (index < 0 || index >= StripCount(strip)) return {};
    static QHash<QString, QPixmap> cache;
    const QString path = StripPath(strip, index);
    auto it = cache.find(path);
    if (it == cache.end()) it = cache.insert(path, Render(path, kImageSize));
    return *it;
}

QIcon StripIcon(Strip strip, int index) {
    if (index < 0 || index >= StripCount(strip)) return {};
    return ToolbarIcon(StripPath(strip, index));
}

QIcon ToolbarIcon(const QString& resourcePath) {
    QIcon icon;
    icon.addPixmap(Render(resourcePath, kImageSize));
    QPixmap dense = Render(resourcePath, kImageSize * 2);
    // The 32 x 30 pixels count as 16 x 15 at ratio 2, so the icon keeps its size and only gains
    // detail.
    dense.setDevicePixelRatio(2.0);
    icon.addPixmap(dense);
    return icon;
}

}  // namespace sondar::gui
