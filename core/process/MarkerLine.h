#pragma once
// The marker line Write Message appends to a kernel debug log, in the log's
// own line format so that reading the log again finds a MarkerMessage entry.

#include "platform/LocalTime.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sondar {

// "Mar 07 14:05:09.042000 - 4711/1234 [SONDAR MESSAGE] - \t[SONDAR MESSAGE]hello\n":
// `message` is Windows-1252 text, written as it is, line breaks included.
std::string MarkerLine(const platform::LocalTime& time, std::uint32_t pid, std::uint32_t tid,
                       std::string_view message);

// The moment a marker is stamped with; tests give a fixed one.
using MarkerClock = std::function<std::chrono::system_clock::time_point()>;
MarkerClock SystemMarkerClock();

}  // namespace sondar
