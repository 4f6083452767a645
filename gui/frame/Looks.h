#pragma once
// The application looks, commands 205 to 219: each is a Qt style with a
// palette of our own, in three families (classic, light and dark).

#include <QPalette>
#include <QString>

#include <span>

class QApplication;

namespace sondar::gui {

struct Look {
    int m_id;
    const char* m_style;  // a Qt style key: "Windows" or "Fusion"
    const char* m_name;
    QPalette (*m_palette)();
};

std::span<const Look> AllLooks();
// The look of an id; an unknown id gives the default look, 210.
const Look& LookFor(int id);
// Sets the application's style and palette; a look whose style this Qt
// lacks falls back to Fusion.
void ApplyLook(int id);

}  // namespace sondar::gui
