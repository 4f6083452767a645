#pragma once
// Text that comes from the command line rather than from a log.

#include <optional>
#include <string>
#include <string_view>

namespace sondar::cli {

// A typed text in the log's Windows-1252 form. Valid UTF-8 is converted;
// other bytes are taken as they are (a terminal that is not UTF-8). Empty
// optional when a character has no Windows-1252 form, so no log can hold it.
std::optional<std::string> ArgumentToCp1252(std::string_view arg);

// A file path for UTF-8 output: valid UTF-8 stays, other bytes are read as Windows-1252.
std::string PathAsUtf8(std::string_view path);

}  // namespace sondar::cli
