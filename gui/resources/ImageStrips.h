#pragma once
// The program's pictures: the entry strip shared by the thread tree and the
// detail view, the cache strip of the Cache Details pane, and the toolbar
// images, all drawn at 16 x 15 from the SVG files in the resources.

#include <QIcon>
#include <QPixmap>

namespace sondar::gui {

enum class Strip { Entries, Cache };

constexpr QSize kImageSize{16, 15};

// Makes the compiled-in resources reachable; call once before any picture.
void InitResources();

int StripCount(Strip strip);
// A null pixmap for an index outside the strip.
QPixmap StripImage(Strip strip, int index);
QIcon StripIcon(Strip strip, int index);

// A toolbar image by its resource path, at 16 x 15 (and twice that for dense screens).
QIcon ToolbarIcon(const QString& resourcePath);

}  // namespace sondar::gui
