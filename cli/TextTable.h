#pragma once
// Columns for a terminal: each cell padded to its column's widest cell. Cells
// hold Windows-1252 text (one byte, one character) and go out as UTF-8.

#include <string>
#include <vector>

#include "export/Output.h"

namespace sondar::cli {

class TextTable {
public:
    enum class Align { Left, Right };
    struct Column {
        std::string title;
        Align align = Align::Left;
    };

    explicit TextTable(std::vector<Column> columns) : m_columns(std::move(columns)) {}

    void AddRow(std::vector<std::string> cells) { m_rows.push_back(std::move(cells)); }
    bool empty() const { return m_rows.empty(); }

    // Header and rows, each line starting with `indent`; the last column is not padded.
    void Write(Output& out, const std::string& indent) const;

private:
    std::vector<Column> m_columns;
    std::vector<std::vector<std::string>> m_rows;
};

}  // namespace sondar::cli
