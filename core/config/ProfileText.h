#pragma once
// The encodings a profile file may be in, as the profile services tell them:
// a UTF-8 or UTF-16 byte-order mark at the start, else 8-bit Windows-1252.
// The text of a marked file is kept as UTF-8 while it is worked on (UTF-16
// converted so that every unit comes back as it was, lone surrogates too), so
// one parser serves all four forms; values cross to and from the callers in
// Windows-1252, as the 8-bit profile calls give and take them.

#include <string>
#include <string_view>

namespace sondar::config {

enum class ProfileEncoding { Ansi, Utf8, Utf16Le, Utf16Be };

struct ProfileText {
    ProfileEncoding m_encoding = ProfileEncoding::Ansi;
    std::string m_mark;  // the byte-order mark as found
    std::string m_text;  // the bytes after the mark; UTF-8 for a UTF-16 file
    std::string m_tail;  // a UTF-16 file's odd last byte
};

ProfileText DecodeProfile(std::string bytes);
// The file's bytes again, in its own encoding.
std::string EncodeProfile(const ProfileText& text);

// Windows-1252 text of a caller in the working form of a file of `encoding`.
std::string ToWorking(ProfileEncoding encoding, std::string_view cp1252);
// Working text as Windows-1252: what cannot be shown so becomes '?' (one for
// each UTF-16 unit), as the platform's conversion makes it.
std::string FromWorking(ProfileEncoding encoding, std::string_view text);

}  // namespace sondar::config
