#include "panes/EntryListPane.h"

#include "model/LogModel.h"

namespace sondar::gui {

namespace {
CEntryRowsModel* MakeModel(const ResultPaneLayout& layout,
                           const std::vector<CEntryRowsModel::Field>& fields,
                           std::vector<QString> typeNames) {
    std::vector<CEntryRowsModel::Column> columns;
    // Fields and titles are paired by position, so the layout needs at least as many columns as
    // there are fields.
    for (std::size_t i = 0; i < fields.size(); ++i)
        columns.push_back({QString::fromLatin1(layout.m_columns[i].m_title), fields[i]});
    return new CEntryRowsModel(columns, std::move(typeNames));
}
}  // namespace

CEntryListPane::CEntryListPane(const ResultPaneLayout& layout,
                               const std::vector<CEntryRowsModel::Field>& fields,
                               std::vector<QString> typeNames, const QFont& headerFont,
                               QWidget* parent)
    : CEntryListPane(layout, headerFont, parent, MakeModel(layout, fields, std::move(typeNames))) {}

CEntryListPane::CEntryListPane(const ResultPaneLayout& layout, const QFont& headerFont,
                               QWidget* parent, CEntryRowsModel* entries)
    : CResultPane(layout, headerFont, parent, entries), m_entries(entries) {}

void CEntryListPane::Clear() {
    m_entries->Clear();
}

void CEntryListPane::Show(std::shared_ptr<const CLogModel> model,
                          std::vector<CEntryRowsModel::Record> records) {
    m_entries->Clear();
    m_entries->SetTitle(0, model && model->m_format == 1 ? QStringLiteral("User")
                                                         : QStringLiteral("Process/Thread"));
    m_entries->SetRecords(std::move(model), std::move(records));
    Filled();
}

const CLogDetail* CEntryListPane::EntryOfRow(const QModelIndex& index) const {
    return m_entries->RecordAt(index.row()).m_entry;
}

}  // namespace sondar::gui
