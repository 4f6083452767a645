#pragma once
// The timing-gap list as a file: CSV or fixed-width text, CR LF line ends,
// one Windows-1252 byte per character ('?' where the code page has none).

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace sondar::gui {

struct GapExportRow {
    QString m_source;    // "pid/tid" or the JAS user
    QString m_time;      // as shown, with its four trailing blanks
    float m_gap = 0.0f;  // seconds
    QString m_message;
};

enum class GapLayout { Csv, Text };

// The layout the file name's extension asks for, ignoring case; none for any other.
std::optional<GapLayout> GapLayoutOf(const QString& fileName);

// The whole file: a header line, then one line per row in the given order.
std::string GapExportBytes(const std::vector<GapExportRow>& rows, GapLayout layout);

}  // namespace sondar::gui
