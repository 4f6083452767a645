#pragma once
// The rows of a list of entries (long tasks, errors, timing gaps): a small
// record per row pointing at its entry; the texts are made in data() and
// the sort keys from the entry's own bytes, so 200,000 rows fill at once.
// The rows hold the log model their entries belong to.

#include "models/ListModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sondar {
class CLogModel;
struct CLogDetail;
}  // namespace sondar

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

    // Rows in the records' order, each an entry of `model`; the model's format
    // names the source by "pid/tid" (kernel log) or by JAS user.
    void SetRecords(std::shared_ptr<const CLogModel> model, std::vector<Record> records);
    // No rows, and no model held.
    void Clear();
    // The model the rows' entries belong to; null once cleared.
    const std::shared_ptr<const CLogModel>& Model() const { return m_model; }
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
    std::shared_ptr<const CLogModel> m_model;
    std::vector<Record> m_records;
    std::uint32_t m_format = 0;  // of the last model shown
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
