#pragma once
// Reading and writing INI-style profile files as the Windows profile-file
// services do: section and key names match without regard to case,
// whitespace around names and values does not count, the first matching key
// wins, lines starting with ';' or '#' are comments, and a write changes one line (or adds one)
// while every other byte of the file stays as it was, comments, blank lines and CR LF line ends
// included.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sondar::config {

class ProfileFile {
public:
    explicit ProfileFile(std::string text = {}) : m_text(std::move(text)) {}

    // The file's text; a missing or unreadable file reads as empty.
    static ProfileFile Read(const std::string& path);

    // The key's value without surrounding whitespace and quotes, or `fallback`
    // without its trailing blanks; cut to `bufferChars` - 1 characters.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback, std::size_t bufferChars) const;
    // The key's value as a signed decimal number (0 when it holds none), or
    // `fallback` when the key is missing.
    std::int32_t ReadInt(std::string_view section, std::string_view key,
                         std::int32_t fallback) const;
    // Section names in file order, each once, as a buffer of `bufferChars`
    // characters holds them: when it is too small the last name is cut.
    std::vector<std::string> SectionNames(std::size_t bufferChars) const;

    // Sets the key's value: in place when the key exists, else as a new line
    // at the end of its section, else in a new section at the end.
    void SetString(std::string_view section, std::string_view key, std::string_view value);

    const std::string& Text() const { return m_text; }

    // Reads the file afresh, sets the key and writes the file whole (a missing
    // file is created). False with `error` naming the path and the reason; a
    // file that exists but cannot be read is left alone.
    static bool WriteString(const std::string& path, std::string_view section, std::string_view key,
                            std::string_view value, std::string& error);

private:
    struct Found {
        bool m_section = false;
        bool m_key = false;
        std::size_t m_line = 0;  // the key's line, or where a new key goes
    };
    Found Find(std::string_view section, std::string_view key) const;

    std::string m_text;
};

}  // namespace sondar::config
