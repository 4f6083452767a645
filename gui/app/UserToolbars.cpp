/*
 * Turns the user's toolbars into compact JSON and back, hands out free toolbar ids and cuts a
 * strip of user images into pixmaps. Writing trusts its input, while reading filters it by id
 * range, repeated id and known command, so what is read back can be shorter than what was saved.
 */
#include "app/UserToolbars.h"

#include "app/Commands.h"
#include "resources/ImageStrips.h"

#include <QBitmap>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace sondar::gui {

QByteArray SerializeUserToolbars(const UserToolbars& toolbars) {
    QJsonArray list;
    for (const UserToolbar& toolbar : toolbars) {
        QJsonArray buttons;
        for (const UserButton& button : toolbar.m_buttons)
            buttons.append(QJsonObject{{"command", button.m_command}, {"image", button.m_image}});
        list.append(
            QJsonObject{{"id", toolbar.m_id}, {"name", toolbar.m_name}, {"buttons", buttons}});
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

UserToolbars ParseUserToolbars(const QByteArray& data) {
    UserToolbars toolbars;
    // Data that does not parse, or whose top level is not an array, gives an empty list here and
    // so no toolbars.
    const QJsonArray list = QJsonDocument::fromJson(data).array();
    for (const QJsonValue& value : list) {
        const QJsonObject object = value.toObject();
        // A missing or non-numeric id reads as 0, which the range test below rejects.
        const int id = object.value("id").toInt();
        const bool taken = std::any_of(toolbars.begin(), toolbars.end(),
                                       [id](const UserToolbar& t) { return t.m_id == id; });
        // Of two toolbars with the same id, the first accepted one stays.
        if (id < ID_USER_TOOLBAR_FIRST || id > ID_USER_TOOLBAR_LAST || taken) continue;
        UserToolbar toolbar{id, object.value("name").toString(), {}};
        for (const QJsonValue& b : object.value("buttons").toArray()) {
            const int command = b.toObject().value("command").toInt();
            if (FindCommand(command) == nullptr) continue;
            // Without an image number the button gets -1, the command's own picture. The number is
            // not checked against the images loaded.
            toolbar.m_buttons.push_back({command, b.toObject().value("image").toInt(-1)});
        }
        toolbars.push_back(std::move(toolbar));
    }
    return toolbars;
}

std::optional<int> FreeUserToolbarId(const UserToolbars& toolbars) {
    for (int id = ID_USER_TOOLBAR_FIRST; id <= ID_USER_TOOLBAR_LAST; ++id) {
        if (std::none_of(toolbars.begin(), toolbars.end(),
                         [id](const UserToolbar& t) { return t.m_id == id; }))
            return id;
    }
    return std::nullopt;
}

QList<QPixmap> LoadUserImages(const QString& path) {
    const QFileInfo file(path);
    // The size is tested before decoding, so an oversized file is never read as an image.
    if (!file.isFile() || file.size() > kMaxUserImagesBytes) return {};
    const QImage strip(path);
    if (strip.isNull() || strip.height() < kImageSize.height()) return {};
    QList<QPixmap> images;
    // Only whole images are cut: a strip 40 wide gives two, at x = 0 and 16, and the last 8
    // columns are left out. Rows below the image height are ignored.
    for (int x = 0; x + kImageSize.width() <= strip.width(); x += kImageSize.width()) {
        QPixmap image = QPixmap::fromImage(strip.copy(QRect(QPoint(x, 0), kImageSize)));
        image.setMask(image.createMaskFromColor(QColor(255, 0, 255)));
        images.append(image);
    }
    return images;
}

}  // namespace sondar::gui
