#pragma once
// JDE "Julian" dates, CYYDDD: the year less 1900, then the three-digit day
// of the year (125066 is the 66th day of 2025).

#include <optional>
#include <string>
#include <string_view>

namespace sondar::config {

struct CalendarDate {
    int m_year = 1900;
    unsigned m_month = 1;  // 1 to 12
    unsigned m_day = 1;    // 1 to 31
    bool operator==(const CalendarDate&) const = default;
};

// The calendar date of a Julian date of 3 to 6 characters whose day part is
// 1 to 366; none otherwise. A day 366 of a common year is 1 January of the
// next. Text that is not a number counts as 0 in either part.
std::optional<CalendarDate> JulianToCalendar(std::string_view julian);

// "%d%.3d" of the year less 1900 and the day of the year: 1 January 1900 is
// "0001", 31 December 1899 is "-1365".
std::string CalendarToJulian(const CalendarDate& date);

}  // namespace sondar::config
