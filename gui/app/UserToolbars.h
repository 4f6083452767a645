#pragma once
// Toolbars the user makes in the customise dialog: up to ten, ids 59432 to
// 59441, each a name and a row of commands. Their definitions are saved with
// the window layout; the optional user images give their buttons pictures.

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <QString>

#include <optional>
#include <vector>

namespace sondar::gui {

struct UserButton {
    int m_command = 0;
    int m_image = -1;  // index into the user images, or -1 for the command's own picture
    bool operator==(const UserButton&) const = default;
};

struct UserToolbar {
    int m_id = 0;
    QString m_name;
    std::vector<UserButton> m_buttons;
    bool operator==(const UserToolbar&) const = default;
};

using UserToolbars = std::vector<UserToolbar>;

constexpr int kMaxUserToolbars = 10;
constexpr qint64 kMaxUserImagesBytes = 819200;

QByteArray SerializeUserToolbars(const UserToolbars& toolbars);
// Definitions that do not parse, ids outside the user range, repeated ids and
// unknown commands are dropped.
UserToolbars ParseUserToolbars(const QByteArray& data);

// The first free user toolbar id, none when all ten are taken.
std::optional<int> FreeUserToolbarId(const UserToolbars& toolbars);

// The 16 x 15 images of a user image file, left to right, magenta transparent.
// Empty when the file is missing, larger than 819,200 bytes or not an image.
QList<QPixmap> LoadUserImages(const QString& path);

}  // namespace sondar::gui
