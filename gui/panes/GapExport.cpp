#include "panes/GapExport.h"

#include "models/Cp1252Text.h"
#include "models/EntryRowsModel.h"

#include <QFileInfo>

namespace sondar::gui {

namespace {

// "%-Nls": padding only widens a field; a longer text is written whole.
QString Padded(const QString& text, int width) {
    return text.leftJustified(width, QLatin1Char(' '), false);
}

// A field between double quotes, a quote inside it doubled, so it reads back whole.
QString Quoted(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Line(const GapExportRow& row, GapLayout layout) {
    const QString gap = FloatSecondsText(row.m_gap);
    if (layout == GapLayout::Csv)
        return Quoted(row.m_source) + QLatin1Char(',') + row.m_time + QLatin1Char(',') + gap +
               QLatin1Char(',') + Quoted(row.m_message) + QLatin1Char('\n');
    return Padded(row.m_source, 14) + Padded(row.m_time.trimmed(), 19) + Padded(gap, 17) +
           row.m_message + QLatin1Char('\n');
}

// A text file's line ends: every line feed written as CR LF.
void AppendTextMode(std::string& out, const QString& text) {
    for (char byte : ToCp1252(text, '?')) {
        if (byte == '\n') out.push_back('\r');
        out.push_back(byte);
    }
}

}  // namespace

std::optional<GapLayout> GapLayoutOf(const QString& fileName) {
    const QString extension = QFileInfo(fileName).suffix().toUpper();
    if (extension == QLatin1String("CSV")) return GapLayout::Csv;
    if (extension == QLatin1String("TXT")) return GapLayout::Text;
    return std::nullopt;
}

std::string GapExportBytes(const std::vector<GapExportRow>& rows, GapLayout layout) {
    std::string out;
    if (layout == GapLayout::Csv)
        AppendTextMode(out, QStringLiteral("Proc/Thread,Timestamp,Gap Duration,Message\n"));
    else
        AppendTextMode(out, Padded(QStringLiteral("Proc/Thread"), 14) +
                                Padded(QStringLiteral("Timestamp"), 19) +
                                Padded(QStringLiteral("Gap Duration"), 17) +
                                QStringLiteral("Message\n"));
    for (const GapExportRow& row : rows)
        AppendTextMode(out, Line(row, layout));
    return out;
}

}  // namespace sondar::gui
