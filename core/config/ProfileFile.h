#pragma once
// Reading and writing INI-style profile files as the JDE client reads them
// through the Windows profile services:
// - lines end at CR LF, LF or a lone CR;
// - a UTF-8 or UTF-16 (LE or BE) byte-order mark gives the file's encoding,
//   else it is 8-bit Windows-1252; values and names cross this class in
//   Windows-1252 whatever the file's encoding;
// - the lines before the first header are a section without a name; a
//   section runs from a line "[name]" (the name from '[' to the last ']',
//   trimmed) to the next such line; a '[' line without ']' is a key line;
//   of sections of the same name only the first counts;
// - every other line is a key "name = value", name and value trimmed of
//   blanks (space, tab, CR, LF, VT, FF and 0x1A), lines starting with ';' or
//   '#' included; a value ends at a NUL byte and loses one pair of enclosing
//   quotes; a line without '=' is a key without a value;
// - names match with ASCII-only case folding, and the first matching key wins.
// A write changes one line (or adds one, in the file's own line-end style and
// encoding) while every other byte of the file stays as it was.

#include "config/ProfileText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sondar::config {

// Whether two section or key names are the same to the client (ASCII-only case folding).
bool SameProfileName(std::string_view a, std::string_view b);

class ProfileFile {
public:
    explicit ProfileFile(std::string bytes = {}) : m_file(DecodeProfile(std::move(bytes))) {}

    // The file's text; a missing or unreadable file reads as empty.
    static ProfileFile Read(const std::string& path);
    // The same, saying why a file read as empty: `missing` when it is not
    // there, and `error` (the path and the reason) whenever it was not read.
    static ProfileFile Read(const std::string& path, bool& missing, std::string& error);

    // The key's value, or `fallback` without its trailing spaces when the key is
    // missing or has no '='; cut to `bufferChars` - 1 characters (a quoted
    // value one more when only its closing quote is cut off, as the client does).
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback, std::size_t bufferChars) const;
    // The key's value read as the client reads a number: its first 29
    // characters, blanks skipped, an optional sign, a "0x", "0o" or "0b"
    // prefix, then digits up to the first that is not one, the result wrapping
    // modulo 2^32. `fallback` when the key is missing or its value is empty.
    std::int32_t ReadInt(std::string_view section, std::string_view key,
                         std::int32_t fallback) const;
    // Section names in file order, as a buffer of `bufferChars` characters
    // holds them: names ended by a zero, the list by a second zero; the last
    // name that does not fit is cut. Empty names are left out; a name found
    // twice is listed twice.
    std::vector<std::string> SectionNames(std::size_t bufferChars) const;

    // Sets the key's value: in place when the first section of that name holds
    // the key, else as a new line after that section's last key (comment lines
    // that follow it stay with what comes next), else in a new section at the end.
    void SetString(std::string_view section, std::string_view key, std::string_view value);

    // The file's bytes, in its own encoding.
    std::string Text() const { return EncodeProfile(m_file); }
    ProfileEncoding Encoding() const { return m_file.m_encoding; }

    // Reads the file afresh, sets the key and writes the file whole (a missing
    // file is created). False with `error` naming the path and the reason; a
    // file that exists but cannot be read, or is read-only, is left alone.
    static bool WriteString(const std::string& path, std::string_view section, std::string_view key,
                            std::string_view value, std::string& error);

private:
    struct Found {
        bool m_section = false;
        bool m_key = false;
        std::size_t m_line = 0;  // the key's line, or where a new key goes
    };
    Found Find(std::string_view section, std::string_view key) const;

    ProfileText m_file;
};

}  // namespace sondar::config
