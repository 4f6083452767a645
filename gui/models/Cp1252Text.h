#pragma once
// Text between the display (UTF-16) and the engine (Windows-1252 bytes).

#include <QString>

#include <string>
#include <string_view>

namespace sondar::gui {

QString FromCp1252(std::string_view text);
// A character Windows-1252 lacks becomes `missing`: by default a zero byte,
// which no log text holds.
std::string ToCp1252(const QString& text, char missing = '\0');

}  // namespace sondar::gui
