/*
 * Finds one text value in the registry text and decodes its escapes. The scan goes line by line
 * and remembers whether the last section header matched the wanted key; value lines count while it
 * did. Unescape serves headers, value names and data alike, moving the caller's position past the
 * closing character so that parsing goes on from there. ReadWebInfDir loads the prefix's file and
 * runs that scan for two keys in turn.
 */
#include "config/WineRegistry.h"

#include "platform/Directory.h"
#include "text/Cp1252.h"

namespace sondar::config {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads escaped text from `pos` up to the unescaped `end` character, which
// is passed. None when the line ends first.
std::optional<std::string> Unescape(std::string_view line, std::size_t& pos, char end) {
    std::string out;
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == end) return out;
        // The size test keeps a backslash at the very end of the line from reading past it; the
        // loop then stops without a terminator, so the result is still none.
        if (c != '\\' || pos == line.size()) {
            out += c;
            continue;
        }
        const char e = line[pos++];
        switch (e) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case '0':
                out += '\0';
                break;
            case 'x': {
                // A UTF-16 unit of up to four hex digits; text here is Windows-1252.
                unsigned unit = 0;
                int digits = 0;
                // Digits are taken greedily, as the escape has no terminator: \xe9 gives 0xE9,
                // kept as one byte, while \x20ac gives 0x20AC, which is above 0xFF and becomes a
                // question mark.
                while (digits < 4 && pos < line.size() && HexDigit(line[pos]) >= 0) {
                    unit = unit * 16 + unsigned(HexDigit(line[pos++]));
                    ++digits;
                }
                out += unit < 0x100 ? char(unit) : '?';
                break;
            }
            default:
                out += e;
                break;
        }
    }
    return std::nullopt;
}

std::optional<std::string> StringValue(std::string_view data) {
    for (std::string_view prefix : {"\"", "str:\"", "str(2):\""}) {
        if (data.substr(0, prefix.size()) != prefix) continue;
        std::size_t pos = prefix.size();
        return Unescape(data, pos, '"');
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> RegistryString(std::string_view regText, std::string_view key,
                                          std::string_view name) {
    bool inKey = false;
    std::size_t pos = 0;
    while (pos < regText.size()) {
        std::size_t end = regText.find('\n', pos);
        if (end == std::string_view::npos) end = regText.size();
        std::string_view line = regText.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (line.front() == '[') {
            std::size_t at = 1;
            // The stamp after the bracket is ignored. A header that does not close yields none and
            // so clears inKey, which keeps its values from counting for the section before it.
            const std::optional<std::string> path = Unescape(line, at, ']');
            inKey = path && EqualsNoCase(*path, key);
            continue;
        }
        if (!inKey || line.front() != '"') continue;
        std::size_t at = 1;
        const std::optional<std::string> valueName = Unescape(line, at, '"');
        if (!valueName || at >= line.size() || line[at] != '=' || !EqualsNoCase(*valueName, name))
            continue;
        // The first name match decides: if its data is not text, the search ends with none.
        return StringValue(line.substr(at + 1));
    }
    return std::nullopt;
}

std::string ReadWebInfDir(const std::string& prefix) {
    if (prefix.empty()) return {};
    std::string text;
    bool missing = false;
    std::string error;
    if (!platform::ReadFileWhole(prefix + "/system.reg", text, missing, error)) return {};
    // A 32-bit installer in a 64-bit prefix writes under Wow6432Node.
    std::optional<std::string> found =
        RegistryString(text, "Software\\JDEdwards\\HTMLWebserver", "WebInfDir");
    // A value that is present but empty counts as found and stops the second lookup.
    if (!found)
        found =
            RegistryString(text, "Software\\Wow6432Node\\JDEdwards\\HTMLWebserver", "WebInfDir");
    std::string dir = found.value_or(std::string());
    if (dir.size() > 1024) dir.resize(1024);
    return dir;
}

}  // namespace sondar::config
