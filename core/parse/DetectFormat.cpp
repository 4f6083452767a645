/*
 * Tells a kernel log from a JAS log by sampling the start of the input. The kernel test runs first
 * and is content with a single marker line; if it finds none, the reader is rewound for the JAS
 * test, which needs several lines with a level column. What the kernel test learns about the
 * layout goes into the model.
 */
#include "parse/DetectFormat.h"

#include <cstdint>
#include <string_view>

#include "model/LogModel.h"
#include "platform/LineReader.h"

namespace sondar {
namespace {

constexpr int kDetectLines = 5001;

// The fifth space-separated word begins with "[" (the JAS level column).
bool HasJasLevelColumn(std::string_view text) {
    int token = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        if (pos >= text.size()) break;
        // In "12 Mar 2024 10:15:30,123 [INFO]" the fifth word is "[INFO]"; a run of spaces is one
        // gap.
        if (++token == 5) return text[pos] == '[';
        while (pos < text.size() && text[pos] != ' ')
            ++pos;
    }
    return false;
}

}  // namespace

bool DetectFormat(LineReader& reader, CLogModel& model) {
    std::string_view raw;
    int markers = 0;
    int tabCount = 0;
    for (int lines = 0; lines < kDetectLines && reader.ReadLogLine(raw) != -1; ++lines) {
        const std::string_view text = LineText(raw);
        const auto p = text.find("Entering JDB");
        if (p != std::string_view::npos && p >= 1) {
            ++markers;
            // Each marker line starts the count anew, so the last one decides.
            tabCount = 0;
            std::size_t start = 0;
            // For "a\tb\tEntering JDB" the marker is at 4 and the tabs at 1 and 3, so tabCount
            // ends at 2.
            do {
                const auto tab = text.find('\t', start);
                if (tab == std::string_view::npos) {
                    model.m_messageColumn = static_cast<std::int32_t>(p);
                    break;
                }
                if (tab <= p) ++tabCount;
                start = tab + 1;
            } while (start < p);
        }
        if (text.find("--UBE--") != std::string_view::npos) ++markers;
    }
    if (tabCount > 0) {
        model.m_tabCount = tabCount;
        return true;
    }
    if (model.m_messageColumn > 0 || markers > 0) return true;

    reader.Rewind();
    int examined = 0;
    int matching = 0;
    int n;
    while (examined < kDetectLines && (n = reader.ReadLogLine(raw)) != -1) {
        if (n == 0) continue;
        ++examined;
        if (HasJasLevelColumn(LineText(raw))) ++matching;
    }
    if (matching > 5) {
        model.m_format = 1;
        return true;
    }
    return false;
}

}  // namespace sondar
