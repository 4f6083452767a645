/*
 * Turns a look's command id into a Qt style and a palette for the whole application. The table
 * kLooks ties an id to a style key, a display name and a function that builds the palette; LookFor
 * searches it and ApplyLook puts the result into effect. Palettes are built when a look is
 * applied, so the table itself can be a compile-time constant.
 */
#include "frame/Looks.h"

#include "app/Commands.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <array>

namespace sondar::gui {

namespace {

// The palette functions below fill this by position, so reordering the fields would silently swap
// their colours.
struct Colours {
    QColor window, base, alternate, text, button, highlight, highlightedText, mid;
};

// Spreads eight colours over the palette's roles. A setColor call without a group writes the
// active, inactive and disabled groups alike, so the three disabled text roles must come last or
// they would be overwritten with the normal text colour.
QPalette Make(const Colours& c) {
    QPalette p(c.button, c.window);
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.base);
    p.setColor(QPalette::AlternateBase, c.alternate);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, c.highlightedText);
    p.setColor(QPalette::ToolTipBase, c.base);
    p.setColor(QPalette::ToolTipText, c.text);
    p.setColor(QPalette::Mid, c.mid);
    p.setColor(QPalette::PlaceholderText, c.mid);
    p.setColor(QPalette::Disabled, QPalette::Text, c.mid);
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.mid);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.mid);
    return p;
}

// Classic grey with navy selection.
QPalette Classic() {
    return Make(
        {"#d4d0c8", "#ffffff", "#f0f0f0", "#000000", "#d4d0c8", "#0a246a", "#ffffff", "#808080"});
}
QPalette OfficeXp() {
    return Make(
        {"#f7f6f3", "#ffffff", "#eeede8", "#000000", "#ebe9e1", "#b6bdd2", "#000000", "#8d8d8d"});
}
QPalette WindowsXp() {
    return Make(
        {"#ece9d8", "#ffffff", "#f2f0e4", "#000000", "#ece9d8", "#316ac5", "#ffffff", "#aca899"});
}
QPalette Office2003() {
    return Make(
        {"#c3daf9", "#ffffff", "#e3effd", "#000000", "#9ebef5", "#fbe28f", "#000000", "#6f8fbf"});
}
QPalette VisualStudio2005() {
    return Make(
        {"#eeede5", "#ffffff", "#f5f4ee", "#000000", "#dbd8d1", "#c1d2ee", "#000000", "#a0a0a0"});
}
QPalette VisualStudio2008() {
    return Make(
        {"#e9ecf3", "#ffffff", "#f3f5f9", "#000000", "#d5dbe8", "#3399ff", "#ffffff", "#98a2b8"});
}
QPalette Office2007Blue() {
    return Make(
        {"#bfdbff", "#ffffff", "#e4efff", "#15428b", "#d7e6f9", "#ffd86b", "#15428b", "#7ea2d6"});
}
QPalette Office2007Black() {
    // The one dark look: light text on dark window and base, but black text on its orange
    // highlight.
    return Make(
        {"#3b3b3b", "#262626", "#303030", "#e8e8e8", "#4a4a4a", "#f2a33a", "#000000", "#8a8a8a"});
}
QPalette Office2007Silver() {
    return Make(
        {"#dde1e6", "#ffffff", "#eef0f3", "#1e1e1e", "#cfd4da", "#ffd86b", "#000000", "#9aa0a8"});
}
QPalette Office2007Aqua() {
    return Make(
        {"#c9e5e8", "#ffffff", "#e6f4f5", "#0a3f4a", "#b5dde0", "#3fb3c4", "#ffffff", "#7fb2b8"});
}
QPalette Windows7() {
    return Make(
        {"#f0f0f0", "#ffffff", "#f7f9fc", "#000000", "#e6e9ef", "#cce8ff", "#000000", "#a0a0a0"});
}

constexpr std::array kLooks{
    Look{ID_LOOK_2000, "Windows", "Windows 2000", Classic},
    Look{ID_LOOK_OFFICE_XP, "Fusion", "Office XP", OfficeXp},
    Look{ID_LOOK_WINDOWS_XP, "Windows", "Windows XP", WindowsXp},
    Look{ID_LOOK_OFFICE_2003, "Fusion", "Office 2003", Office2003},
    Look{ID_LOOK_VS_2005, "Fusion", "Visual Studio 2005", VisualStudio2005},
    Look{ID_LOOK_VS_2008, "Fusion", "Visual Studio 2008", VisualStudio2008},
    Look{ID_LOOK_OFFICE_2007_BLUE, "Fusion", "Office 2007 Blue", Office2007Blue},
    Look{ID_LOOK_OFFICE_2007_BLACK, "Fusion", "Office 2007 Black", Office2007Black},
    Look{ID_LOOK_OFFICE_2007_SILVER, "Fusion", "Office 2007 Silver", Office2007Silver},
    Look{ID_LOOK_OFFICE_2007_AQUA, "Fusion", "Office 2007 Aqua", Office2007Aqua},
    Look{ID_LOOK_WINDOWS_7, "Fusion", "Windows 7", Windows7},
};

}  // namespace

// The span points at static storage, so callers may keep it.
std::span<const Look> AllLooks() {
    return kLooks;
}

const Look& LookFor(int id) {
    auto it =
        std::find_if(kLooks.begin(), kLooks.end(), [id](const Look& l) { return l.m_id == id; });
    if (it != kLooks.end()) return *it;
    // The result is dereferenced without a check, so the ID_LOOK_VS_2008 row must stay in the
    // table.
    return *std::find_if(kLooks.begin(), kLooks.end(),
                         [](const Look& l) { return l.m_id == ID_LOOK_VS_2008; });
}

void ApplyLook(int id) {
    const Look& look = LookFor(id);
    QStyle* style = QStyleFactory::create(QString::fromLatin1(look.m_style));
    // The factory returns null for a style key it does not know.
    if (!style) style = QStyleFactory::create(QStringLiteral("Fusion"));
    // The application takes ownership of the style. The palette follows it, because changing the
    // style can reset the application's colours.
    QApplication::setStyle(style);
    QApplication::setPalette(look.m_palette());
}

}  // namespace sondar::gui
