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

// Each Windows-1252 byte as its rank among the case-folded UTF-16 units that
// QString::compare ignoring case looks at: ranked texts compare byte by byte
// (memcmp) in the order that compare gives them.
const std::array<unsigned char, 256>& RankTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<char16_t, 256> folded{};
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString text = FromCp1252(std::string_view(&byte, 1));
            folded[std::size_t(b)] = text.isEmpty() ? 0 : text.front().toCaseFolded().unicode();
        }
        std::array<char16_t, 256> order = folded;
        std::sort(order.begin(), order.end());
        const auto last = std::unique(order.begin(), order.end());
        std::array<unsigned char, 256> rank{};
        for (std::size_t b = 0; b < 256; ++b)
            rank[b] = static_cast<unsigned char>(std::lower_bound(order.begin(), last, folded[b]) -
                                                 order.begin());
        return rank;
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
    if (field == Field::Seconds) return;
    // The keys side by side and ranked once, so a compare is one memcmp
    // instead of two trips through the entries and their texts.
    const auto& rank = RankTable();
    m_keyBytes.clear();
    m_keyStarts.clear();
    m_keyStarts.reserve(m_records.size() + 1);
    char printed[80];
    for (const Record& record : m_records) {
        m_keyStarts.push_back(std::uint32_t(m_keyBytes.size()));
        std::string_view text;
        switch (field) {
            case Field::Type:
                text = m_typeBytes[record.m_type];
                break;
            case Field::Message:
                text = record.m_entry->m_message.view();
                break;
            case Field::Source:
                if (m_format == 1) {
                    text = record.m_entry->JasUser();
                    break;
                }
                text = std::string_view(
                    printed,
                    std::size_t(std::clamp(PrintSource(printed, sizeof printed, *record.m_entry), 0,
                                           int(sizeof printed) - 1)));
                break;
            case Field::Time:
                text = std::string_view(
                    printed,
                    std::size_t(std::clamp(PrintTime(printed, sizeof printed, *record.m_entry), 0,
                                           int(sizeof printed) - 1)));
                break;
            case Field::Seconds:
                break;
        }
        for (char byte : text)
            m_keyBytes.push_back(static_cast<char>(rank[static_cast<unsigned char>(byte)]));
    }
    m_keyStarts.push_back(std::uint32_t(m_keyBytes.size()));
    // The first eight key bytes as one number: most compares end there, in cache.
    m_keyPrefixes.resize(m_records.size());
    for (std::size_t record = 0; record < m_records.size(); ++record) {
        const std::string_view key = KeyText(int(record));
        std::uint64_t prefix = 0;
        for (std::size_t i = 0; i < 8; ++i)
            prefix = prefix << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
        m_keyPrefixes[record] = prefix;
    }
}

void CEntryRowsModel::SortDone() {
    m_keyBytes = {};
    m_keyStarts = {};
    m_keyPrefixes = {};
}

int CEntryRowsModel::CompareRecords(int a, int b, int column) const {
    if (m_fields[std::size_t(column)] == Field::Seconds) {
        const float x = m_records[std::size_t(a)].m_seconds;
        const float y = m_records[std::size_t(b)].m_seconds;
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    const std::uint64_t x = m_keyPrefixes[std::size_t(a)];
    const std::uint64_t y = m_keyPrefixes[std::size_t(b)];
    if (x != y) return x < y ? -1 : 1;
    const int order = KeyText(a).compare(KeyText(b));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string_view CEntryRowsModel::KeyText(int record) const {
    const std::uint32_t start = m_keyStarts[std::size_t(record)];
    return std::string_view(m_keyBytes).substr(start, m_keyStarts[std::size_t(record) + 1] - start);
}

}  // namespace sondar::gui
