#pragma once
// The Options dialog: the watched JDE programs, the process list's auto
// refresh and rate, the text font and the long-running threshold. OK turns
// the controls into settings; the caller stores them and applies them.

#include "shell/SondarSettings.h"

#include <QDialog>
#include <QFont>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QTreeWidget;

namespace sondar::gui {

class COptionsDlg final : public QDialog {
    Q_OBJECT
public:
    // The platform's font chooser, or a test's: the chosen font, or none when cancelled.
    using FontChooser = std::function<std::optional<QFont>(const QFont& initial, QWidget* parent)>;

    COptionsDlg(const CSondarSettings& settings, QWidget* parent = nullptr);

    void SetFontChooser(FontChooser chooser) { m_chooseFont = std::move(chooser); }
    // `settings` changed as the controls say (the list top to bottom); valid after OK.
    const CSondarSettings& Result() const { return m_result; }

    QTreeWidget* Apps() const { return m_apps; }
    void Add();
    void Remove();
    void ToggleStatus();
    void ChooseFont();
    void accept() override;

private:
    void InsertApp(const QString& name, bool enabled);

    CSondarSettings m_result;
    FontChooser m_chooseFont;
    QCheckBox* m_autoRefresh;
    QLineEdit* m_rate;
    QLineEdit* m_appName;
    QTreeWidget* m_apps;
    QLineEdit* m_fontName;
    QLineEdit* m_fontSize;
    QLineEdit* m_threshold;
};

// The number at the start of a text, as the C library reads it; 0 when none.
std::int32_t LeadingInt(const QString& text);
// A refresh rate in seconds held to the rates the process list runs at.
int RefreshRate(std::int32_t seconds);
float LeadingFloat(const QString& text);

}  // namespace sondar::gui
