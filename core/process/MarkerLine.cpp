/*
 * Builds one log line from a local time, two ids and a message, and supplies the system clock as a
 * source of time points.
 */
#include "process/MarkerLine.h"

#include <cstdio>

namespace sondar {

namespace {
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

std::string MarkerLine(const platform::LocalTime& time, std::uint32_t pid, std::uint32_t tid,
                       std::string_view message) {
    // A month outside 1 to 12 shows as Jan, which keeps the table index in range.
    const int month = time.m_month >= 1 && time.m_month <= 12 ? time.m_month - 1 : 0;
    char head[96];
    // The three literal zeros turn milliseconds into a six-digit fraction: 42 becomes .042000.
    const int n = std::snprintf(head, sizeof head,
                                "%s %02d %02d:%02d:%02d.%03d000 - %u/%u [SONDAR MESSAGE] - "
                                "\t[SONDAR MESSAGE]",
                                kMonths[month], time.m_day, time.m_hour, time.m_minute,
                                time.m_second, time.m_millisecond, pid, tid);
    std::string line(head, std::size_t(n > 0 ? n : 0));
    line.append(message);
    line += '\n';
    return line;
}

MarkerClock SystemMarkerClock() {
    return [] { return std::chrono::system_clock::now(); };
}

}  // namespace sondar
