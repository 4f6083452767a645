#pragma once
// A pane whose rows are entries of the log (Long Tasks, Errors/Warnings,
// Timing Gaps): column 0 names each row's source, "Process/Thread" or
// "User" by log format, and a double-click goes to the row's entry. The rows
// hold the model of their entries until the next fill or Clear.

#include "models/EntryRowsModel.h"
#include "panes/ResultPane.h"

namespace sondar::gui {

class CEntryListPane : public CResultPane {
    Q_OBJECT
public:
    // The layout's column titles and widths; `fields` says what each column shows.
    CEntryListPane(const ResultPaneLayout& layout,
                   const std::vector<CEntryRowsModel::Field>& fields,
                   std::vector<QString> typeNames, const QFont& headerFont, QWidget* parent);

    void Clear() override;
    CEntryRowsModel* Entries() const { return m_entries; }

protected:
    // Clears, titles column 0 by the model's format, then shows the records
    // (entries of `model`) in their order.
    void Show(std::shared_ptr<const CLogModel> model, std::vector<CEntryRowsModel::Record> records);
    const CLogDetail* EntryOfRow(const QModelIndex& index) const override;

private:
    CEntryListPane(const ResultPaneLayout& layout, const QFont& headerFont, QWidget* parent,
                   CEntryRowsModel* entries);

    CEntryRowsModel* m_entries;
};

}  // namespace sondar::gui
