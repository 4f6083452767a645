/*
 * Formats log entries into list cells on demand and sorts them by a column's text or number. The
 * shown texts come from RecordText, which picks them by the column's Field. For a text sort,
 * PrepareSort writes each record's key as ranked bytes into one buffer and RankKeys turns these
 * into one number per record. CompareRecords reads only those numbers, so PrepareSort has to run
 * before it on a text column, and SortDone drops them afterwards. Seconds are compared directly
 * and need no preparation.
 */
#include "models/EntryRowsModel.h"

#include "base/LogDetail.h"
#include "model/LogModel.h"
#include "models/Cp1252Text.h"
#include "models/KeyRanks.h"

#include <array>
#include <cstdio>
#include <utility>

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
            // Folding makes the cases equal: 'A' and 'a' both become 0x61. A byte that gives no
            // text counts as 0.
            folded[std::size_t(b)] = text.isEmpty() ? 0 : text.front().toCaseFolded().unicode();
        }
        std::array<char16_t, 256> order = folded;
        std::sort(order.begin(), order.end());
        // Without duplicates a value's position is its rank: 'A' and 'a' both get 71, after the 65
        // values 0x00 to 0x40 and the 6 from 0x5B to 0x60. At most 256 distinct values remain, so
        // a rank fits in a byte.
        const auto last = std::unique(order.begin(), order.end());
        std::array<unsigned char, 256> rank{};
        for (std::size_t b = 0; b < 256; ++b)
            rank[b] = static_cast<unsigned char>(std::lower_bound(order.begin(), last, folded[b]) -
                                                 order.begin());
        return rank;
    }();
    return table;
}

template <typename T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Returns snprintf's count, the length the full text would have, which can exceed what the buffer
// holds; PrepareSort clamps it for that reason.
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
    // Kept beside the names, so a sort by type can take its key bytes without converting a name
    // for each record.
    for (const QString& name : m_typeNames)
        m_typeBytes.push_back(ToCp1252(name));
}

void CEntryRowsModel::SetRecords(std::shared_ptr<const CLogModel> model,
                                 std::vector<Record> records) {
    BeginReset();
    m_records = std::move(records);
    // Read before the model is moved from below. A null model leaves the last format in place.
    if (model) m_format = model->m_format;
    // The old model goes once no view can ask for its entries any more.
    const std::shared_ptr<const CLogModel> old = std::exchange(m_model, std::move(model));
    EndReset(m_records.size());
}

void CEntryRowsModel::Clear() {
    // With no rows on show nothing changes for a view, so the model is let go without a reset.
    if (m_records.empty()) {
        m_model.reset();
        return;
    }
    SetRecords(nullptr, {});
}

QString CEntryRowsModel::Text(int row, int column) const {
    // RecordAt maps the shown row through the sort order; Cell, by contrast, is given a record
    // number.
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
    // The number itself, since as text "10.000000" would sort before "9.000000".
    if (role == kSortRole && field == Field::Seconds) return double(r.m_seconds);
    return RecordText(r, field);
}

void CEntryRowsModel::PrepareSort(int column) {
    const Field field = m_fields[std::size_t(column)];
    if (field == Field::Seconds) return;
    // The keys side by side in ranked bytes, the order compare ignoring case gives.
    const auto& rank = RankTable();
    std::string keyBytes;
    std::vector<std::uint32_t> keyStarts;
    keyStarts.reserve(m_records.size() + 1);
    // Reused for each record: text may point into it, so the key is copied to keyBytes before the
    // next one is printed.
    char printed[80];
    for (const Record& record : m_records) {
        keyStarts.push_back(std::uint32_t(keyBytes.size()));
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
                // snprintf's count can be negative on an error or larger than the buffer, so it is
                // held to 0..79; "12/34" gives 5.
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
            keyBytes.push_back(static_cast<char>(rank[static_cast<unsigned char>(byte)]));
    }
    // The closing offset: key k spans keyStarts[k] to keyStarts[k + 1], so n records need n + 1
    // entries.
    keyStarts.push_back(std::uint32_t(keyBytes.size()));
    // Ordered once as a whole, so the row sort compares two ranks in cache.
    m_keyRanks = RankKeys(keyBytes, keyStarts);
}

void CEntryRowsModel::SortDone() {
    m_keyRanks = {};
}

int CEntryRowsModel::CompareRecords(int a, int b, int column) const {
    if (m_fields[std::size_t(column)] == Field::Seconds)
        return Order(m_records[std::size_t(a)].m_seconds, m_records[std::size_t(b)].m_seconds);
    // Ranks are indexed by record, not by shown row; texts that differ only in case share one and
    // compare equal.
    return Order(m_keyRanks[std::size_t(a)], m_keyRanks[std::size_t(b)]);
}

}  // namespace sondar::gui
