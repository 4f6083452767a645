/*
 * Converts text both ways through the engine's UTF-8 decoder, the way back by a table made from
 * decoding single bytes.
 */
#include "models/Cp1252Text.h"

#include "text/Cp1252.h"

#include <QHash>

namespace sondar::gui {

QString FromCp1252(std::string_view text) {
    return QString::fromStdString(ToUtf8(text));
}

std::string ToCp1252(const QString& text, char missing) {
    // The inverse of the engine's own decoding, made once.
    static const QHash<char16_t, char> bytes = [] {
        QHash<char16_t, char> map;
        // Byte 0 stays out of the table, so a NUL character also becomes `missing`.
        for (int b = 1; b < 256; ++b) {
            const char byte = char(b);
            const QString decoded = FromCp1252(std::string_view(&byte, 1));
            if (decoded.size() == 1) map.insert(decoded.front().unicode(), byte);
        }
        return map;
    }();
    std::string out;
    out.reserve(std::size_t(text.size()));
    // A character stored as a surrogate pair is two QChars and yields `missing` twice.
    for (QChar c : text)
        out.push_back(bytes.value(c.unicode(), missing));
    return out;
}

}  // namespace sondar::gui
