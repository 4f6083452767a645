#include "config/JulianDate.h"

#include <gtest/gtest.h>

using sondar::config::CalendarDate;
using sondar::config::CalendarToJulian;
using sondar::config::JulianToCalendar;

namespace {

struct DateCase {
    const char* julian;
    CalendarDate date;
    bool backAgain;  // the date converts back to the same text
};

TEST(JulianDateTest, ConvertsBothWays) {
    const DateCase cases[] = {
        {"125066", {2025, 3, 7}, true},
        {"99365", {1999, 12, 31}, true},
        {"100060", {2000, 2, 29}, true},  // leap year
        {"101060", {2001, 3, 1}, true},
        {"001", {1900, 1, 1}, false},  // back as "0001"
        {"0001", {1900, 1, 1}, true},
        {"125366", {2026, 1, 1}, false},  // day 366 of a common year
        {"124366", {2024, 12, 31}, true},
        {"999365", {2899, 12, 31}, true},
    };
    for (const DateCase& c : cases) {
        EXPECT_EQ(JulianToCalendar(c.julian), c.date) << c.julian;
        if (c.backAgain) {
            EXPECT_EQ(CalendarToJulian(c.date), c.julian) << c.julian;
        }
    }
    EXPECT_EQ(CalendarToJulian({1900, 1, 1}), "0001");
    EXPECT_EQ(CalendarToJulian({1899, 12, 31}), "-1365");
    EXPECT_EQ(CalendarToJulian({1850, 1, 5}), "-50005");
}

TEST(JulianDateTest, RejectsWhatIsNotAJulianDate) {
    for (const char* text : {"", "12", "1234567", "125000", "125367", "125999"})
        EXPECT_FALSE(JulianToCalendar(text).has_value()) << text;
    // Pasted text that is no number counts as 0 in either part.
    EXPECT_EQ(JulianToCalendar("ab001"), (CalendarDate{1900, 1, 1}));
    EXPECT_FALSE(JulianToCalendar("125abc").has_value());
}

}  // namespace
