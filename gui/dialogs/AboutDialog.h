#pragma once
// "About Sondar": the build's version and word size, the maker's notice and
// two links that open in the desktop's browser.

#include <QDialog>

class QLabel;

namespace sondar::gui {

// "Sondar, Version: 0.1.0.0" from the version set in the build.
QString VersionText();
// "64 bit" in a 64-bit build.
QString WordSizeText();

class CAboutDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    static constexpr const char* kWebSite = "https://www.norvane.example/sondar";
    static constexpr const char* kDownloads = "https://www.norvane.example/downloads";
};

}  // namespace sondar::gui
