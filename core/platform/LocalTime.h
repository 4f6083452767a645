#pragma once
// The local calendar time of a moment, in the fields the program writes.

#include <chrono>

namespace sondar::platform {

struct LocalTime {
    int m_month = 1;  // 1 to 12
    int m_day = 1;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
    int m_millisecond = 0;
};

LocalTime ToLocalTime(std::chrono::system_clock::time_point when);

}  // namespace sondar::platform
