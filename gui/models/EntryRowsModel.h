#pragma once
// The rows of a list of entries (long tasks, errors, timing gaps): a small
// record per row pointing at its entry; the texts are made in data() and
// the sort keys from the entry's own bytes, so 200,000 rows fill at once.

#include "models/ListModel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sondar {
struct CLogDetail;
}

namespace sondar::gui {

class CEntryRowsModel final : public CListModel {
    Q_OBJECT
public:
    enum class Field { Source, Type, Seconds, Time, Message };
    struct Column {
        QString m_title;
        Field m_field;
    };
    struct Record {
        const CLogDetail* m_entry = nullptr;
        float m_seconds = 0.0f;   // a duration or a gap
        std::uint8_t m_type = 0;  // index into the type names
    };

    CEntryRowsModel(const std::vector<Column>& columns, std::vector<QString> typeNames,
                    QObject* parent = nullptr);

    // Rows in the records' order; `format` 0 names the source by "pid/tid", 1 by JAS user.
    void SetRecords(std::vector<Record> records, std::uint32_t format);
    void Clear();
    // The record shown at `row`.
    const Record& RecordAt(int row) const { return m_records[std::size_t(RecordOf(row))]; }
    std::uint32_t Format() const { return m_format; }
    // The text a row shows in a column.
    QString Text(int row, int column) const;

protected:
    QVariant Cell(int record, int column, int role) const override;
    int CompareRecords(int a, int b, int column) const override;
    void PrepareSort(int column) override;
    void SortDone() override;

private:
    QString RecordText(const Record& record, Field field) const;

    std::vector<Field> m_fields;
    std::vector<QString> m_typeNames;
    std::vector<std::string> m_typeBytes;
    std::vector<Record> m_records;
    std::uint32_t m_format = 0;
    // While a sort by a text column runs: each record's place among the distinct keys.
    std::vector<std::uint32_t> m_keyRanks;
};

// "%d/%d" of the process and thread ids for a kernel log, the JAS user for a JAS log.
QString SourceText(const CLogDetail& entry, std::uint32_t format);
// The time of day as "%02d:%02d:%02d.%06d" followed by four blanks.
QString GapTimeText(const CLogDetail& entry);
// "%08.6f" of a single-precision number of seconds.
QString FloatSecondsText(float seconds);

}  // namespace sondar::gui
