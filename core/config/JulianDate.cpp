/*
 * Converts between day-of-year date text and calendar dates by splitting off the last three
 * characters as the day and counting days from 1 January. The two functions mirror each other,
 * negative years before 1900 included.
 */
#include "config/JulianDate.h"

#include <chrono>
#include <cstdio>

namespace sondar::config {

namespace {

// The number at the start of the text, as the C library's atoi reads it.
long LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

}  // namespace

std::optional<CalendarDate> JulianToCalendar(std::string_view julian) {
    if (julian.size() < 3 || julian.size() > 6) return std::nullopt;
    // "125066" splits into day 66 and year 125, giving 7 March 2025. Three characters leave an
    // empty year part, which reads as 0, so 1900.
    const long day = LeadingNumber(julian.substr(julian.size() - 3));
    if (day < 1 || day > 366) return std::nullopt;
    const int year = 1900 + int(LeadingNumber(julian.substr(0, julian.size() - 3)));
    using namespace std::chrono;
    const year_month_day date{sys_days{std::chrono::year{year} / January / 1} + days{day - 1}};
    return CalendarDate{int(date.year()), unsigned(date.month()), unsigned(date.day())};
}

std::string CalendarToJulian(const CalendarDate& date) {
    using namespace std::chrono;
    const std::chrono::year year{date.m_year};
    // A day past the month's end rolls over: 31 February 2025 counts as 3 March, day 62.
    const sys_days day{year / month{date.m_month} / std::chrono::day{date.m_day}};
    const long dayOfYear = (day - sys_days{year / January / 1}).count() + 1;
    char text[32];
    std::snprintf(text, sizeof text, "%d%.3ld", date.m_year - 1900, dayOfYear);
    return text;
}

}  // namespace sondar::config
