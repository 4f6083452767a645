#include "models/EntryRowsModel.h"

#include "base/LogDetail.h"
#include "models/Cp1252Text.h"

#include <array>
#include <cstdio>

namespace sondar::gui {

namespace {

QStringList Titles(const std::vector<CEntryRowsModel::Column>& columns) {
    QStringList titles;
    for (const CEntryRowsModel::Column& column : columns)
        titles.append(column.m_title);
    return titles;
}

// Each Windows-1252 byte as the case-folded UTF-16 unit QString compares.
const std::array<char16_t, 256>& FoldTable() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString text = FromCp1252(std::string_view(&byte, 1));
            t[std::size_t(b)] = text.isEmpty() ? 0 : text.front().toCaseFolded().unicode();
        }
        return t;
    }();
    return table;
}

int PrintSource(char* out, std::size_t size, const CLogDetail& entry) {
    return std::snprintf(out, size, "%d/%d", static_cast<std::int32_t>(entry.m_pid),
                         static_cast<std::int32_t>(entry.m_tid));
}

int PrintTime(char* out, std::size_t size, const CLogDetail& entry) {
    return std::snprintf(out, size, "%02d:%02d:%02d.%06d    ", entry.Hour(), entry.Minute(),
                         entry.Second(), entry.Microsecond());
}

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b) {
    const auto& fold = FoldTable();
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t x = fold[static_cast<unsigned char>(a[i])];
        const char16_t y = fold[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QString SourceText(const CLogDetail& entry, std::uint32_t format) {
    if (format == 1) return FromCp1252(entry.JasUser());
    char text[32];
    PrintSource(text, sizeof text, entry);
    return QString::fromLatin1(text);
}

QString GapTimeText(const CLogDetail& entry) {
    char text[80];
    PrintTime(text, sizeof text, entry);
    return QString::fromLatin1(text);
}

QString FloatSecondsText(float seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%08.6f", static_cast<double>(seconds));
    return QString::fromLatin1(text);
}

CEntryRowsModel::CEntryRowsModel(const std::vector<Column>& columns, std::vector<QString> typeNames,
                                 QObject* parent)
    : CListModel(Titles(columns), parent), m_typeNames(std::move(typeNames)) {
    for (const Column& column : columns)
        m_fields.push_back(column.m_field);
    for (const QString& name : m_typeNames)
        m_typeBytes.push_back(ToCp1252(name));
}

void CEntryRowsModel::SetRecords(std::vector<Record> records, std::uint32_t format) {
    BeginReset();
    m_records = std::move(records);
    m_format = format;
    EndReset(m_records.size());
}

void CEntryRowsModel::Clear() {
    if (m_records.empty()) return;
    SetRecords({}, m_format);
}

QString CEntryRowsModel::Text(int row, int column) const {
    return RecordText(RecordAt(row), m_fields[std::size_t(column)]);
}

QString CEntryRowsModel::RecordText(const Record& record, Field field) const {
    switch (field) {
        case Field::Source:
            return SourceText(*record.m_entry, m_format);
        case Field::Type:
            return m_typeNames[record.m_type];
        case Field::Seconds:
            return FloatSecondsText(record.m_seconds);
        case Field::Time:
            return GapTimeText(*record.m_entry);
        case Field::Message:
            return FromCp1252(record.m_entry->m_message.view());
    }
    return {};
}

QVariant CEntryRowsModel::Cell(int record, int column, int role) const {
    const Record& r = m_records[std::size_t(record)];
    const Field field = m_fields[std::size_t(column)];
    if (role == kSortRole && field == Field::Seconds) return double(r.m_seconds);
    return RecordText(r, field);
}

void CEntryRowsModel::PrepareSort(int column) {
    const Field field = m_fields[std::size_t(column)];
    const bool printed = field == Field::Time || (field == Field::Source && m_format == 0);
    if (!printed) return;
    m_keyBytes.clear();
    m_keyBytes.reserve(m_records.size() * (field == Field::Time ? 19 : 12));
    m_keyStarts.clear();
    m_keyStarts.reserve(m_records.size() + 1);
    char text[80];
    for (const Record& record : m_records) {
        m_keyStarts.push_back(std::uint32_t(m_keyBytes.size()));
        const int n = field == Field::Time ? PrintTime(text, sizeof text, *record.m_entry)
                                           : PrintSource(text, sizeof text, *record.m_entry);
        m_keyBytes.append(text, std::size_t(std::clamp(n, 0, int(sizeof text) - 1)));
    }
    m_keyStarts.push_back(std::uint32_t(m_keyBytes.size()));
}

void CEntryRowsModel::SortDone() {
    m_keyBytes = {};
    m_keyStarts = {};
}

std::string_view CEntryRowsModel::KeyText(int record, Field field) const {
    const Record& r = m_records[std::size_t(record)];
    switch (field) {
        case Field::Type:
            return m_typeBytes[r.m_type];
        case Field::Message:
            return r.m_entry->m_message.view();
        case Field::Source:
            if (m_format == 1) return r.m_entry->JasUser();
            [[fallthrough]];
        case Field::Time: {
            const std::uint32_t start = m_keyStarts[std::size_t(record)];
            return std::string_view(m_keyBytes)
                .substr(start, m_keyStarts[std::size_t(record) + 1] - start);
        }
        case Field::Seconds:
            break;
    }
    return {};
}

int CEntryRowsModel::CompareRecords(int a, int b, int column) const {
    const Field field = m_fields[std::size_t(column)];
    if (field == Field::Seconds) {
        const float x = m_records[std::size_t(a)].m_seconds;
        const float y = m_records[std::size_t(b)].m_seconds;
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return CompareNoCase(KeyText(a, field), KeyText(b, field));
}

}  // namespace sondar::gui
