#pragma once
// Values of the Wine prefix's machine registry, kept in its text file
// system.reg: "[Key\\Path] stamp" lines, then "\"Name\"=\"text\"" lines, with
// backslashes and quotes escaped.

#include <optional>
#include <string>
#include <string_view>

namespace sondar::config {

// The text value `name` of the key `key` (as "Software\Maker\Key", relative
// to the machine root) in the file's text; both matched without regard to
// case. None when the key or value is missing or the value is not text.
std::optional<std::string> RegistryString(std::string_view regText, std::string_view key,
                                          std::string_view name);

// WebInfDir of "Software\JDEdwards\HTMLWebserver" in the prefix's
// system.reg, else of "Software\Wow6432Node\JDEdwards\HTMLWebserver", where
// a 32-bit installer in a 64-bit prefix puts it; at most 1,024 bytes, empty
// when there is none.
std::string ReadWebInfDir(const std::string& prefix);

}  // namespace sondar::config
