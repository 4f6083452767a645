/*
 * Builds the options form from a copy of the settings, lets the user edit it, and turns the
 * controls back into settings on OK. Until then the edits live only in the widgets: m_result stays
 * as it was passed in, so Cancel discards nothing but widget contents. Number fields are read by
 * the lenient parsers at the top, which take any text and fall back to 0. Settings without a
 * control here pass through unchanged.
 */
#include "dialogs/OptionsDialog.h"

#include "panes/ProcessesPane.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace sondar::gui {

namespace {

// The status column's text is itself the enabled state: InsertApp writes it, ToggleStatus flips it
// and accept compares it with kOn. Any other spelling in that column would be saved as disabled.
const QString kOn = QStringLiteral("On");
const QString kOff = QStringLiteral("Off");

QLineEdit* Field(const char* name, int controlId, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setProperty("controlId", controlId);
    return field;
}

QPushButton* Button(const char* text, const char* name, int controlId, QWidget* parent) {
    auto* button = new QPushButton(QLatin1String(text), parent);
    button->setObjectName(QLatin1String(name));
    button->setProperty("controlId", controlId);
    // A dialog's push buttons are auto-default unless told otherwise, and Enter could then press
    // one of these instead of OK.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// Trailing text is ignored, so "12 pt" gives 12, while "abc" and an empty text give 0. strtoll
// saturates on overflow and the clamp narrows that to 32 bits: "99999999999" gives 2147483647
// rather than a wrapped number.
std::int32_t LeadingInt(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    const long long value = std::strtoll(bytes.constData(), nullptr, 10);
    return std::int32_t(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max()));
}

// Used both when the field is filled and when it is read back, so a stored rate outside the range
// is shown, and later saved, as the nearest limit.
int RefreshRate(std::int32_t seconds) {
    return std::clamp(seconds, kLeastRefreshRate, kMostRefreshRate);
}

float LeadingFloat(const QString& text) {
    // With a full stop whatever the user's locale: the field shows the value so.
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    // The match keeps only the leading number: "2.5 s" gives 2.5, "1,5" stops at the comma and
    // gives 1, and "5e" gives 5 because the exponent counts only with digits. Leading blanks are
    // part of the match, hence the trim.
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? QLocale::c().toFloat(match.captured(0).trimmed()) : 0.0f;
}

COptionsDlg::COptionsDlg(const CSondarSettings& settings, QWidget* parent)
    : QDialog(parent),
      m_result(settings),
      m_chooseFont([](const QFont& initial, QWidget* owner) -> std::optional<QFont> {
          // getFont returns a font even when the user cancels; only the flag tells the two apart,
          // so it decides whether there is a result.
          bool ok = false;
          const QFont font = QFontDialog::getFont(&ok, initial, owner);
          return ok ? std::optional<QFont>(font) : std::nullopt;
      }) {
    setWindowTitle(QStringLiteral("Sondar Options"));
    setProperty("dialogId", 344);

    auto* refresh = new QGroupBox(QStringLiteral("Refresh"), this);
    m_autoRefresh = new QCheckBox(QStringLiteral("Auto Refresh Process List"), refresh);
    m_autoRefresh->setObjectName(QStringLiteral("AutoRefresh"));
    m_autoRefresh->setProperty("controlId", 347);
    m_rate = Field("Rate", 348, refresh);
    // The rates the process list can run at: what the field shows is what runs.
    m_rate->setValidator(new QIntValidator(kLeastRefreshRate, kMostRefreshRate, m_rate));
    auto* refreshRow = new QHBoxLayout(refresh);
    refreshRow->addWidget(m_autoRefresh);
    refreshRow->addStretch();
    refreshRow->addWidget(m_rate);
    refreshRow->addWidget(new QLabel(QStringLiteral("Seconds"), refresh));

    auto* apps = new QGroupBox(QStringLiteral("Applications"), this);
    m_appName = Field("AppName", 346, apps);
    auto* add = Button("Add", "Add", 349, apps);
    auto* remove = Button("Remove", "Remove", 350, apps);
    auto* toggle = Button("Toggle Status", "ToggleStatus", 351, apps);
    m_apps = new QTreeWidget(apps);
    m_apps->setObjectName(QStringLiteral("AppList"));
    m_apps->setProperty("controlId", 345);
    m_apps->setRootIsDecorated(false);
    m_apps->setUniformRowHeights(true);
    m_apps->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_apps->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_apps->setHeaderLabels({QStringLiteral("Application"), QStringLiteral("Status")});
    m_apps->setColumnWidth(0, 200);
    m_apps->setColumnWidth(1, 300);
    auto* appsGrid = new QGridLayout(apps);
    appsGrid->addWidget(m_appName, 0, 0);
    appsGrid->addWidget(add, 0, 1);
    // The list spans rows 1 to 3 and only row 3 stretches, which keeps Remove and Toggle Status at
    // the top beside it.
    appsGrid->addWidget(m_apps, 1, 0, 3, 1);
    appsGrid->addWidget(remove, 1, 1);
    appsGrid->addWidget(toggle, 2, 1);
    appsGrid->setRowStretch(3, 1);

    auto* fonts = new QGroupBox(QStringLiteral("Fonts"), this);
    m_fontName = Field("FontName", 352, fonts);
    m_fontSize = Field("FontSize", 353, fonts);
    m_fontName->setReadOnly(true);
    m_fontSize->setReadOnly(true);
    m_fontSize->setMaximumWidth(50);
    auto* choose = Button("Choose Font", "ChooseFont", 354, fonts);
    auto* fontRow = new QHBoxLayout(fonts);
    fontRow->addWidget(m_fontName, 1);
    fontRow->addWidget(m_fontSize);
    fontRow->addWidget(choose);

    auto* longRunning = new QGroupBox(QStringLiteral("Long Running Operations"), this);
    m_threshold = Field("Threshold", 355, longRunning);
    auto* thresholdRow = new QHBoxLayout(longRunning);
    thresholdRow->addWidget(new QLabel(QStringLiteral("Threshold"), longRunning));
    thresholdRow->addWidget(m_threshold);
    thresholdRow->addWidget(new QLabel(QStringLiteral("Seconds"), longRunning));
    thresholdRow->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(refresh);
    layout->addWidget(apps, 1);
    layout->addWidget(fonts);
    layout->addWidget(longRunning);
    layout->addWidget(buttons);

    // The list shows the settings' order reversed: each row goes in at the top.
    for (const tagTraceApp& app : settings.m_jdeApps)
        InsertApp(QString::fromStdString(app.m_imageName), app.m_enabled);
    m_autoRefresh->setChecked(settings.m_autoRefresh);
    m_rate->setText(QString::number(RefreshRate(settings.m_rate)));
    // Set once from the stored switch; ticking the box later leaves the field as it is.
    m_rate->setEnabled(settings.m_autoRefresh);
    m_fontName->setText(QString::fromStdString(settings.m_fontName));
    m_fontSize->setText(QString::number(settings.m_fontHeight));
    // asprintf writes a full stop in every locale, the form LeadingFloat reads back: 2.5 is shown
    // as "2.500000".
    m_threshold->setText(QString::asprintf("%f", double(settings.m_analysis.m_threshold)));

    connect(add, &QPushButton::clicked, this, &COptionsDlg::Add);
    connect(remove, &QPushButton::clicked, this, &COptionsDlg::Remove);
    connect(toggle, &QPushButton::clicked, this, &COptionsDlg::ToggleStatus);
    connect(choose, &QPushButton::clicked, this, &COptionsDlg::ChooseFont);
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(560, 520);
}

void COptionsDlg::InsertApp(const QString& name, bool enabled) {
    m_apps->insertTopLevelItem(0, new QTreeWidgetItem({name, enabled ? kOn : kOff}));
}

void COptionsDlg::Add() {
    // The field keeps its text; a name already listed is listed again.
    if (!m_appName->text().isEmpty()) InsertApp(m_appName->text(), true);
}

void COptionsDlg::Remove() {
    // Deleting an item also takes it out of the tree. selectedItems returns a separate list, so
    // the loop is not disturbed as the selection shrinks; with nothing selected it does nothing.
    qDeleteAll(m_apps->selectedItems());
}

void COptionsDlg::ToggleStatus() {
    for (QTreeWidgetItem* item : m_apps->selectedItems())
        item->setText(1, item->text(1) == kOn ? kOff : kOn);
}

void COptionsDlg::ChooseFont() {
    QFont initial(m_fontName->text());
    // A size of 0 or less is no valid point size, so the chooser then starts from the font's
    // default size.
    if (LeadingInt(m_fontSize->text()) > 0) initial.setPointSize(LeadingInt(m_fontSize->text()));
    const std::optional<QFont> chosen = m_chooseFont(initial, this);
    if (!chosen) return;
    m_fontName->setText(chosen->family());
    // The field holds whole points and the fraction is cut, not rounded: 10.5 becomes 105, then
    // 10.
    m_fontSize->setText(QString::number(int(chosen->pointSizeF() * 10) / 10));
}

// Runs for OK only. The validator does not stop this function from seeing an empty or half-typed
// rate, so the rate is clamped again: an empty field reads as 0 and is saved as the range's
// nearest limit. The threshold has no such range, and an empty one becomes 0.
void COptionsDlg::accept() {
    // m_result still holds the list it was constructed with; without clearing, the rows would be
    // appended to it.
    m_result.m_jdeApps.clear();
    for (int r = 0; r < m_apps->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = m_apps->topLevelItem(r);
        m_result.m_jdeApps.push_back({item->text(0).toStdString(), item->text(1) == kOn});
    }
    m_result.m_autoRefresh = m_autoRefresh->isChecked();
    m_result.m_rate = RefreshRate(LeadingInt(m_rate->text()));
    m_result.m_analysis.m_threshold = LeadingFloat(m_threshold->text());
    m_result.m_fontName = m_fontName->text().toStdString();
    m_result.m_fontHeight = LeadingInt(m_fontSize->text());
    // Comes last because it ends the dialog, after which the caller reads Result().
    QDialog::accept();
}

}  // namespace sondar::gui
