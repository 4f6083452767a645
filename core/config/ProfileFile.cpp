#include "config/ProfileFile.h"

#include "platform/Directory.h"
#include "platform/WholeFile.h"
#include "text/Cp1252.h"

#include <limits>

namespace sondar::config {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

enum class LineKind { Other, Section, Key };

// One line of the file: where its text starts and ends (before the line end)
// and where the next line starts.
struct Line {
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::size_t m_next = 0;
    LineKind m_kind = LineKind::Other;
    std::string_view m_name;  // section or key name, trimmed
    std::size_t m_equals = std::string_view::npos;
};

std::vector<Line> Lines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.m_begin = pos;
        const std::size_t nl = text.find('\n', pos);
        line.m_next = nl == std::string_view::npos ? text.size() : nl + 1;
        line.m_end = nl == std::string_view::npos ? text.size() : nl;
        if (line.m_end > pos && text[line.m_end - 1] == '\r') --line.m_end;
        const std::string_view body = Trim(text.substr(pos, line.m_end - pos));
        if (!body.empty() && body.front() == '[') {
            const std::size_t close = body.find(']');
            line.m_kind = LineKind::Section;
            line.m_name =
                Trim(body.substr(1, close == std::string_view::npos ? body.npos : close - 1));
        } else if (!body.empty() && body.front() != ';' && body.front() != '#') {
            // Lines starting with ';' or '#' are comments, never keys.
            const std::size_t eq = body.find('=');
            line.m_name = Trim(body.substr(0, eq));
            if (!line.m_name.empty()) {
                line.m_kind = LineKind::Key;
                if (eq != std::string_view::npos) line.m_equals = text.find('=', pos);
            }
        }
        lines.push_back(line);
        pos = line.m_next;
    }
    return lines;
}

std::string_view ValueOf(std::string_view text, const Line& line) {
    if (line.m_equals == std::string_view::npos) return {};
    std::string_view value = Trim(text.substr(line.m_equals + 1, line.m_end - line.m_equals - 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// The file's own line end, CR LF for a file that has none yet.
std::string_view LineEnd(std::string_view text) {
    const std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return "\r\n";
    return nl > 0 && text[nl - 1] == '\r' ? "\r\n" : "\n";
}

std::string Cut(std::string_view s, std::size_t bufferChars) {
    if (bufferChars == 0) return {};
    return std::string(s.substr(0, bufferChars - 1));
}

}  // namespace

ProfileFile ProfileFile::Read(const std::string& path) {
    std::string bytes;
    bool missing = false;
    std::string error;
    if (!platform::ReadFileWhole(path, bytes, missing, error)) bytes.clear();
    return ProfileFile(std::move(bytes));
}

ProfileFile::Found ProfileFile::Find(std::string_view section, std::string_view key) const {
    const std::vector<Line> lines = Lines(m_text);
    const std::string_view wantSection = Trim(section);
    const std::string_view wantKey = Trim(key);
    Found found;
    bool inside = false;       // in a section of that name
    bool insideFirst = false;  // in the first one, which takes new keys
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.m_kind == LineKind::Section) {
            inside = EqualsNoCase(line.m_name, wantSection);
            insideFirst = inside && !found.m_section;
            if (insideFirst) {
                found.m_section = true;
                found.m_line = i + 1;
            }
        } else if (inside && line.m_kind == LineKind::Key) {
            if (EqualsNoCase(line.m_name, wantKey)) {
                found.m_key = true;
                found.m_line = i;
                return found;
            }
            if (insideFirst) found.m_line = i + 1;
        }
    }
    return found;
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view fallback, std::size_t bufferChars) const {
    const Found found = Find(section, key);
    if (!found.m_key) {
        while (!fallback.empty() && IsBlank(fallback.back()))
            fallback.remove_suffix(1);
        return Cut(fallback, bufferChars);
    }
    return Cut(ValueOf(m_text, Lines(m_text)[found.m_line]), bufferChars);
}

std::int32_t ProfileFile::ReadInt(std::string_view section, std::string_view key,
                                  std::int32_t fallback) const {
    const Found found = Find(section, key);
    if (!found.m_key) return fallback;
    std::string_view value = ValueOf(m_text, Lines(m_text)[found.m_line]);
    const bool negative = !value.empty() && value.front() == '-';
    if (!value.empty() && (value.front() == '-' || value.front() == '+')) value.remove_prefix(1);
    std::int64_t number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
        if (number > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) break;
    }
    if (negative) number = -number;
    if (number > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (number < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(number);
}

std::vector<std::string> ProfileFile::SectionNames(std::size_t bufferChars) const {
    std::vector<std::string> names;
    // The names, each ended by a zero, and a second zero after the last.
    std::size_t room = bufferChars < 2 ? 0 : bufferChars - 2;
    for (const Line& line : Lines(m_text)) {
        if (line.m_kind != LineKind::Section || line.m_name.empty()) continue;
        bool seen = false;
        for (const std::string& name : names)
            seen = seen || EqualsNoCase(name, line.m_name);
        if (seen) continue;
        if (line.m_name.size() + 1 <= room) {
            names.emplace_back(line.m_name);
            room -= line.m_name.size() + 1;
            continue;
        }
        if (room > 0) names.emplace_back(line.m_name.substr(0, room));
        break;
    }
    return names;
}

void ProfileFile::SetString(std::string_view section, std::string_view key,
                            std::string_view value) {
    const Found found = Find(section, key);
    const std::vector<Line> lines = Lines(m_text);
    const std::string eol(LineEnd(m_text));
    if (found.m_key) {
        const Line& line = lines[found.m_line];
        std::size_t from = line.m_equals;
        if (from == std::string_view::npos) {
            // A key without "=": keep its name and give it one.
            std::size_t nameEnd = line.m_end;
            while (nameEnd > line.m_begin && IsBlank(m_text[nameEnd - 1]))
                --nameEnd;
            m_text.replace(nameEnd, line.m_end - nameEnd, "=" + std::string(value));
            return;
        }
        ++from;
        while (from < line.m_end && (m_text[from] == ' ' || m_text[from] == '\t'))
            ++from;
        m_text.replace(from, line.m_end - from, value);
        return;
    }
    const std::string entry = std::string(Trim(key)) + "=" + std::string(value) + eol;
    if (found.m_section) {
        std::size_t at = found.m_line < lines.size() ? lines[found.m_line].m_begin : m_text.size();
        const Line& before = lines[found.m_line - 1];
        if (before.m_next == before.m_end) {
            // The section's last line ends the file without a line end.
            m_text.insert(before.m_end, eol);
            at = m_text.size();
        }
        m_text.insert(at, entry);
        return;
    }
    if (!m_text.empty() && m_text.back() != '\n') m_text += eol;
    const bool lastBlank =
        lines.empty() || Trim(std::string_view(m_text).substr(
                                  lines.back().m_begin, lines.back().m_end - lines.back().m_begin))
                             .empty();
    if (!lastBlank) m_text += eol;  // a blank line before the new section
    m_text += "[" + std::string(Trim(section)) + "]" + eol + entry;
}

bool ProfileFile::WriteString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view value, std::string& error) {
    std::string bytes;
    bool missing = false;
    if (!platform::ReadFileWhole(path, bytes, missing, error) && !missing) return false;
    ProfileFile file(std::move(bytes));
    file.SetString(section, key, value);
    return platform::WriteFileWhole(path, file.Text(), error);
}

}  // namespace sondar::config
