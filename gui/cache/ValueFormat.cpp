#include "cache/ValueFormat.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cstring>

#include "models/Cp1252Text.h"
#include "widgets/DateText.h"

namespace sondar::gui {
namespace {

// The formatter reads a whole record and writes a whole output: both live
// here, so a short member or a runaway text cannot reach past the record.
QString FormatNumber(RecordBytes bytes, FormatMathNumericFn formatter) {
    std::array<unsigned char, kMathNumericSize> record{};
    if (!bytes.empty())
        std::memcpy(record.data(), bytes.data(), std::min(bytes.size(), record.size()));
    std::array<char16_t, kMathNumericOutputBytes / sizeof(char16_t)> output{};
    formatter(output.data(), record.data());
    const auto end = std::find(output.begin(), output.end() - 1, u'\0');
    return QString::fromUtf16(output.data(), end - output.begin());
}

QString FormatDate(RecordBytes bytes) {
    const DateParts parts = ReadDate(bytes);
    if (!IsShownDate(parts)) return {};
    const QString text = FullYearDate(QDate(parts.m_year, parts.m_month, parts.m_day));
    return text.isEmpty() ? QStringLiteral("Invalid DateTime") : text;
}

}  // namespace

QString FormatValue(const CMember& member, RecordBytes bytes, FormatMathNumericFn formatter) {
    if (member.m_pointer) return QStringLiteral("Pointer");
    switch (member.m_typeCode) {
        case kTypeInt:
        case kTypeLong:
            // Unsigned members show signed as well; an array shows its first element.
            return QString::number(ReadInt32(bytes));
        case kTypeChar:
            return FromCp1252(ReadChars(bytes));
        case kTypeJChar:
            return QString::fromStdU16String(ReadJChars(bytes));
        case kTypeMathNumeric:
            return formatter ? FormatNumber(bytes, formatter) : QStringLiteral("N/A");
        case kTypeJdeDate:
            return FormatDate(bytes);
        case kTypeBool:
            return ReadBool(bytes) ? QStringLiteral("True") : QStringLiteral("False");
        default:
            return QStringLiteral("Not Handled");
    }
}

}  // namespace sondar::gui
