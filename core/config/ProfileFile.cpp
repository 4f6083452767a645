#include "config/ProfileFile.h"

#include "platform/Directory.h"
#include "platform/WholeFile.h"

namespace sondar::config {

namespace {

// The client's blanks: the ASCII white space and the end-of-file mark 0x1A.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\x1A';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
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
    // A key line that reads like a comment (';' or '#' first): the client
    // finds it by its name like any key, but a new key never goes after it,
    // as it most likely speaks of what follows.
    bool m_comment = false;
};

std::vector<Line> Lines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.m_begin = pos;
        // A line ends at CR LF, at LF or at a lone CR.
        const std::size_t end = text.find_first_of("\r\n", pos);
        line.m_end = end == std::string_view::npos ? text.size() : end;
        line.m_next = line.m_end;
        if (line.m_next < text.size())
            line.m_next += text.compare(line.m_next, 2, "\r\n") == 0 ? 2 : 1;
        const std::string_view body = Trim(text.substr(pos, line.m_end - pos));
        // A header runs to the last ']'; a '[' line without one is a key line.
        const std::size_t close = body.empty() || body.front() != '[' ? body.npos : body.rfind(']');
        if (close != std::string_view::npos) {
            line.m_kind = LineKind::Section;
            line.m_name = Trim(body.substr(1, close - 1));
        } else if (!body.empty()) {
            const std::size_t eq = body.find('=');
            line.m_kind = LineKind::Key;
            line.m_name = Trim(body.substr(0, eq));
            line.m_comment = body.front() == ';' || body.front() == '#';
            if (eq != std::string_view::npos) line.m_equals = text.find('=', pos);
        }
        lines.push_back(line);
        pos = line.m_next;
    }
    return lines;
}

struct Value {
    std::string_view m_text;
    bool m_quoted = false;  // a pair of enclosing quotes was taken off
};

// The value as the client reads it: trimmed, up to a NUL, without one pair of
// enclosing quotes (a lone quote character stays).
Value ValueOf(std::string_view text, const Line& line) {
    std::string_view value = Trim(text.substr(line.m_equals + 1, line.m_end - line.m_equals - 1));
    value = value.substr(0, value.find('\0'));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return {value.substr(1, value.size() - 2), true};
    return {value, false};
}

// The file's own line end (the first one it has), CR LF for a file with none.
std::string_view LineEnd(std::string_view text) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) return "\r\n";
    if (text[end] == '\n') return "\n";
    return text.compare(end, 2, "\r\n") == 0 ? "\r\n" : "\r";
}

std::string Cut(std::string s, std::size_t bufferChars) {
    if (bufferChars == 0) return {};
    if (s.size() > bufferChars - 1) s.resize(bufferChars - 1);
    return s;
}

// A quoted value cut as the client cuts it: the closing quote is copied with
// the value and taken off afterwards, so a buffer that holds the value but not
// its closing quote loses the value's last character too.
std::string CutQuoted(std::string s, std::size_t bufferChars) {
    if (bufferChars > 1 && bufferChars - 1 == s.size()) s.pop_back();
    return Cut(std::move(s), bufferChars);
}

// The longest value the client's number read looks at.
constexpr std::size_t kIntChars = 29;

std::int32_t ParseInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    unsigned base = 10;
    if (i + 1 < s.size() && s[i] == '0') {
        const char prefix = s[i + 1];
        base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 10;
        if (base != 10) i += 2;
    }
    std::uint32_t number = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        unsigned digit = 36;
        if (c >= '0' && c <= '9') digit = unsigned(c - '0');
        if (c >= 'a' && c <= 'z') digit = unsigned(c - 'a' + 10);
        if (c >= 'A' && c <= 'Z') digit = unsigned(c - 'A' + 10);
        if (digit >= base) break;
        number = number * base + digit;
    }
    return std::int32_t(negative ? 0u - number : number);
}

}  // namespace

bool SameProfileName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

ProfileFile ProfileFile::Read(const std::string& path) {
    bool missing = false;
    std::string error;
    return Read(path, missing, error);
}

ProfileFile ProfileFile::Read(const std::string& path, bool& missing, std::string& error) {
    std::string bytes;
    error.clear();
    if (!platform::ReadFileWhole(path, bytes, missing, error)) bytes.clear();
    return ProfileFile(std::move(bytes));
}

ProfileFile::Found ProfileFile::Find(std::string_view section, std::string_view key) const {
    const std::vector<Line> lines = Lines(m_file.m_text);
    const std::string wantSection = ToWorking(m_file.m_encoding, Trim(section));
    const std::string wantKey = ToWorking(m_file.m_encoding, Trim(key));
    // The lines before the first header are a section without a name, and
    // only the first section of a name counts: a later "[]" is never found.
    std::size_t i = 0;
    if (!wantSection.empty()) {
        while (i < lines.size() && !(lines[i].m_kind == LineKind::Section &&
                                     SameProfileName(lines[i].m_name, wantSection)))
            ++i;
        if (i == lines.size()) return {};
        ++i;
    }
    Found found;
    found.m_section = true;
    found.m_line = i;
    for (; i < lines.size() && lines[i].m_kind != LineKind::Section; ++i) {
        if (lines[i].m_kind != LineKind::Key) continue;
        if (SameProfileName(lines[i].m_name, wantKey)) {
            found.m_key = true;
            found.m_line = i;
            return found;
        }
        if (!lines[i].m_comment) found.m_line = i + 1;
    }
    return found;
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view fallback, std::size_t bufferChars) const {
    const Found found = Find(section, key);
    const std::vector<Line> lines = found.m_key ? Lines(m_file.m_text) : std::vector<Line>();
    const Line* line = found.m_key ? &lines[found.m_line] : nullptr;
    if (line == nullptr || line->m_equals == std::string_view::npos) {
        while (!fallback.empty() && fallback.back() == ' ')
            fallback.remove_suffix(1);
        return Cut(std::string(fallback), bufferChars);
    }
    const Value value = ValueOf(m_file.m_text, *line);
    std::string text = FromWorking(m_file.m_encoding, value.m_text);
    return value.m_quoted ? CutQuoted(std::move(text), bufferChars)
                          : Cut(std::move(text), bufferChars);
}

std::int32_t ProfileFile::ReadInt(std::string_view section, std::string_view key,
                                  std::int32_t fallback) const {
    const std::string value = ReadString(section, key, "", kIntChars + 1);
    return value.empty() ? fallback : ParseInt(value);
}

std::vector<std::string> ProfileFile::SectionNames(std::size_t bufferChars) const {
    std::vector<std::string> names;
    // Room for the names and their zeros, less the zero that ends the list.
    std::size_t room = bufferChars == 0 ? 0 : bufferChars - 1;
    for (const Line& line : Lines(m_file.m_text)) {
        if (line.m_kind != LineKind::Section || line.m_name.empty()) continue;
        std::string name = FromWorking(m_file.m_encoding, line.m_name);
        if (name.size() + 1 <= room) {
            room -= name.size() + 1;
            names.push_back(std::move(name));
            continue;
        }
        // The last name is cut so that it and its zero fill the buffer.
        if (room > 1) names.push_back(name.substr(0, room - 1));
        break;
    }
    return names;
}

void ProfileFile::SetString(std::string_view section, std::string_view key,
                            std::string_view value) {
    const Found found = Find(section, key);
    std::string& text = m_file.m_text;
    const std::vector<Line> lines = Lines(text);
    const std::string eol(LineEnd(text));
    const std::string newValue = ToWorking(m_file.m_encoding, value);
    if (found.m_key) {
        const Line& line = lines[found.m_line];
        std::size_t from = line.m_equals;
        if (from == std::string_view::npos) {
            // A key without "=": keep its name and give it one.
            std::size_t nameEnd = line.m_end;
            while (nameEnd > line.m_begin && IsBlank(text[nameEnd - 1]))
                --nameEnd;
            text.replace(nameEnd, line.m_end - nameEnd, "=" + newValue);
            return;
        }
        ++from;
        while (from < line.m_end && (text[from] == ' ' || text[from] == '\t'))
            ++from;
        text.replace(from, line.m_end - from, newValue);
        return;
    }
    const std::string entry = ToWorking(m_file.m_encoding, Trim(key)) + "=" + newValue + eol;
    if (found.m_section) {
        std::size_t at = found.m_line < lines.size() ? lines[found.m_line].m_begin : text.size();
        const Line& before = lines[found.m_line - 1];
        if (before.m_next == before.m_end) {
            // The section's last line ends the file without a line end.
            text.insert(before.m_end, eol);
            at = text.size();
        }
        text.insert(at, entry);
        return;
    }
    if (!lines.empty() && lines.back().m_next == lines.back().m_end) text += eol;
    const bool lastBlank =
        lines.empty() || Trim(std::string_view(text).substr(
                                  lines.back().m_begin, lines.back().m_end - lines.back().m_begin))
                             .empty();
    if (!lastBlank) text += eol;  // a blank line before the new section
    text += "[" + ToWorking(m_file.m_encoding, Trim(section)) + "]" + eol + entry;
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
