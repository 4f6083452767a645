/*
 * Measures first and writes second: one pass finds the widest cell of each column, then the title
 * row and the data rows go through the same `line` lambda. Padding is counted in Windows-1252
 * bytes, so it must be done before AppendText turns the finished line into UTF-8.
 */
#include "TextTable.h"

#include <algorithm>

namespace sondar::cli {

void TextTable::Write(Output& out, const std::string& indent) const {
    std::vector<std::size_t> widths(m_columns.size());
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        widths[c] = m_columns[c].title.size();
    for (const auto& row : m_rows) {
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    std::string text;
    auto line = [&](const auto& cellOf) {
        text = indent;
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            const std::string& cell = cellOf(c);
            const std::size_t pad = widths[c] - std::min(widths[c], cell.size());
            if (c > 0) text += "  ";
            if (m_columns[c].align == Align::Right) text.append(pad, ' ');
            text += cell;
            if (m_columns[c].align == Align::Left && c + 1 < m_columns.size()) {
                text.append(pad, ' ');
            }
        }
        // Drops blanks left by empty cells at the end. A line of spaces alone gives npos + 1,
        // which is 0, and becomes empty.
        text.erase(text.find_last_not_of(' ') + 1);
        out.AppendText(text);
        out.Append('\n');
    };
    line([&](std::size_t c) -> const std::string& { return m_columns[c].title; });
    // Stands in for the missing cells of a short row; the lambda returns a reference, so the
    // string must outlive the call.
    static const std::string kNone;
    for (const auto& row : m_rows) {
        line([&](std::size_t c) -> const std::string& { return c < row.size() ? row[c] : kNone; });
    }
}

}  // namespace sondar::cli
