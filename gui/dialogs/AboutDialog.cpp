/*
 * Builds the About box: a grid with the icon, version, word size, notice and two links, closed by
 * OK. The texts come from free functions, and the links are handed to the desktop to open.
 */
#include "dialogs/AboutDialog.h"

#include "resources/ImageStrips.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QUrl>

namespace sondar::gui {

QString VersionText() {
    return QStringLiteral("Sondar, Version: %1.%2.%3.%4")
        .arg(SONDAR_VERSION_MAJOR)
        .arg(SONDAR_VERSION_MINOR)
        .arg(SONDAR_VERSION_PATCH)
        .arg(SONDAR_VERSION_TWEAK);
}

// Taken from the pointer size of the running build, not from the operating system: 8 bytes give
// "64 bit", 4 give "32 bit".
QString WordSizeText() {
    return QStringLiteral("%1 bit").arg(sizeof(void*) * 8);
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Sondar"));
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(ToolbarIcon(QStringLiteral(":/toolbar/sondar.svg")).pixmap(32, 30));
    // Spans two rows, beside both the version and the word size.
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);

    auto* version = new QLabel(VersionText(), this);
    version->setObjectName(QStringLiteral("VersionLabel"));
    grid->addWidget(version, 0, 1);
    auto* bits = new QLabel(WordSizeText(), this);
    bits->setObjectName(QStringLiteral("WordSizeLabel"));
    grid->addWidget(bits, 1, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    grid->addWidget(line, 2, 0, 1, 2);
    grid->addWidget(
        new QLabel(QStringLiteral("Copyright (C) Norvane Group Inc. All rights reserved."), this),
        3, 1);

    // The single argument fills both %1 markers, so the address is target and visible text at
    // once.
    auto link = [this](const char* url) {
        auto* label =
            new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(QLatin1String(url)), this);
        // Makes the link reachable by keyboard as well as by mouse.
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // QLabel sends linkActivated only while openExternalLinks is off, which is its default.
        // Turning that on would bypass this handler.
        connect(label, &QLabel::linkActivated, this,
                [](const QString& target) { QDesktopServices::openUrl(QUrl(target)); });
        return label;
    };
    grid->addWidget(link(kWebSite), 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Check out updates and other downloads at:"), this),
                    5, 1);
    grid->addWidget(link(kDownloads), 6, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(buttons, 7, 0, 1, 2);
}

}  // namespace sondar::gui
