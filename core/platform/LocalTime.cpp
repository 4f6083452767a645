/*
 * Splits a time point into local calendar fields and milliseconds.
 */
#include "platform/LocalTime.h"

#include <ctime>

namespace sondar::platform {

LocalTime ToLocalTime(std::chrono::system_clock::time_point when) {
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    std::time_t seconds = std::time_t(millis / 1000);
    int fraction = int(millis % 1000);
    // Division rounds toward zero, so 1 ms before the epoch gives 0 s and -1 ms; this makes it -1
    // s and 999 ms.
    if (fraction < 0) {
        fraction += 1000;
        --seconds;
    }
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return {parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, fraction};
}

}  // namespace sondar::platform
