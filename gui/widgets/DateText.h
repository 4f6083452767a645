#pragma once
// Dates as the user's locale writes them short, but with the year in full: a
// two-digit year cannot tell 1908 from 2008, and JDE dates span centuries.

#include <QLocale>
#include <QString>

class QDate;

namespace sondar::gui {

// The locale's short date format with every year field made four digits wide
// ("M/d/yy" becomes "M/d/yyyy"); quoted text is left as it is.
QString FullYearDateFormat(const QLocale& locale = QLocale());

// `date` in that format: "2/29/2008" under en_US, "29.02.2008" under de_DE.
QString FullYearDate(const QDate& date, const QLocale& locale = QLocale());

}  // namespace sondar::gui
