/*
 * Two independent conversions share one window, each with its own input, button and read-only
 * result field. A button click runs ToGregorian or ToJulian, which reads its input, passes it
 * through the config conversion functions and writes the text into its result field. Neither
 * direction feeds the other, and closing the dialog saves nothing. Input that is no date is
 * reported through the notifier, which has to outlive the dialog because only a reference is kept.
 */
#include "dialogs/ConvertDates.h"

#include "base/Notifier.h"
#include "config/JulianDate.h"
#include "widgets/DateText.h"

#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace sondar::gui {

// Widgets are created without a parent and get one when their layout is attached to a box or to
// the dialog, so each has to be added to a layout to be owned.
CConvertDates::CConvertDates(INotifier& notifier, QWidget* parent)
    : QDialog(parent), m_notifier(notifier) {
    setWindowTitle(QStringLiteral("Convert Dates"));
    setProperty("dialogId", 342);

    m_julian = new QLineEdit;
    // The pattern limits typing to digits but also accepts an empty field or too many digits, so
    // whether the number is a date is left to ToGregorian.
    m_julian->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_julian));
    m_toGregorian = new QPushButton(QStringLiteral("To Gregorian"));
    m_gregorian = new QLineEdit;
    m_gregorian->setReadOnly(true);
    auto* julianBox = new QGroupBox(QStringLiteral("Julian"));
    auto* julianLayout = new QGridLayout(julianBox);
    julianLayout->addWidget(m_julian, 0, 0);
    julianLayout->addWidget(m_toGregorian, 0, 1);
    julianLayout->addWidget(m_gregorian, 1, 0, 1, 2);

    m_picker = new QDateEdit(QDate::currentDate());
    m_picker->setCalendarPopup(true);
    // The short format, but with the whole year, so years of any century can be picked.
    m_picker->setDisplayFormat(FullYearDateFormat());
    m_toJulian = new QPushButton(QStringLiteral("To Julian"));
    m_julianResult = new QLineEdit;
    m_julianResult->setReadOnly(true);
    auto* gregorianBox = new QGroupBox(QStringLiteral("Gregorian"));
    auto* gregorianLayout = new QGridLayout(gregorianBox);
    gregorianLayout->addWidget(m_picker, 0, 0);
    gregorianLayout->addWidget(m_toJulian, 0, 1);
    gregorianLayout->addWidget(m_julianResult, 1, 0, 1, 2);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    // QDialog may otherwise make OK its default button, and Enter in the Julian field would then
    // close the dialog instead of converting.
    ok->setAutoDefault(false);
    // The ids are stored as dynamic properties, which Qt keeps without acting on them. The table
    // copies the pointers, so it has to come after the last control is created.
    const std::pair<QWidget*, int> ids[] = {
        {m_julian, 339}, {m_toGregorian, 340}, {m_gregorian, 341},
        {m_picker, 342}, {m_toJulian, 343},    {m_julianResult, 344},
        {ok, 1}};
    for (const auto& [control, id] : ids)
        control->setProperty("controlId", id);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(julianBox);
    layout->addWidget(gregorianBox);
    layout->addWidget(ok, 0, Qt::AlignRight);

    connect(m_toGregorian, &QPushButton::clicked, this, &CConvertDates::ToGregorian);
    connect(m_toJulian, &QPushButton::clicked, this, &CConvertDates::ToJulian);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CConvertDates::ToGregorian() {
    // Clearing first keeps an earlier result from standing beside input that turns out to be
    // invalid.
    m_gregorian->clear();
    const std::optional<config::CalendarDate> date =
        config::JulianToCalendar(m_julian->text().toStdString());
    if (!date) {
        m_notifier.Notify("Invalid Julian Date", "");
        return;
    }
    // For example 124060 is century 1, year 24 and day 60, which gives 29 February 2024.
    m_gregorian->setText(FullYearDate(QDate(date->m_year, int(date->m_month), int(date->m_day))));
}

// There is no failure branch, since a QDateEdit holds a valid date whatever the user types.
void CConvertDates::ToJulian() {
    const QDate picked = m_picker->date();
    const config::CalendarDate date{picked.year(), unsigned(picked.month()),
                                    unsigned(picked.day())};
    m_julianResult->setText(QString::fromStdString(config::CalendarToJulian(date)));
}

}  // namespace sondar::gui
