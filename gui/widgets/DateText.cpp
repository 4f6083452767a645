/*
 * Builds a date format from the locale's short one by copying it character by character and
 * widening the unquoted runs of "y".
 */
#include "widgets/DateText.h"

#include <QDate>

namespace sondar::gui {

QString FullYearDateFormat(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString full;
    bool quoted = false;
    // No step in the loop header: a copied character advances by one, a year field by its whole
    // run.
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (quoted || c != QLatin1Char('y')) {
            full += c;
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < format.size() && format[i + run] == QLatin1Char('y'))
            ++run;
        // "yy" is a run of 2 and becomes "yyyy"; four or more stay.
        full += run >= 4 ? format.mid(i, run) : QStringLiteral("yyyy");
        i += run;
    }
    return full;
}

QString FullYearDate(const QDate& date, const QLocale& locale) {
    return locale.toString(date, FullYearDateFormat(locale));
}

}  // namespace sondar::gui
