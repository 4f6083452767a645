#pragma once
// The choice of one entry of an archive that holds several: the entries that
// look like logs come first, the first of them chosen.

#include "platform/Archive.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QTreeView;

namespace sondar::gui {

class CEntryListModel;

class CEntryDialog final : public QDialog {
    Q_OBJECT
public:
    CEntryDialog(const QString& archive, std::vector<platform::ArchiveEntry> entries,
                 QWidget* parent = nullptr);

    // The entry chosen, or none.
    std::optional<QString> Chosen() const;
    QTreeView* List() const { return m_list; }

private:
    CEntryListModel* m_model;
    QTreeView* m_list;
};

// Asks which entry of `archive` to open: its name, or none on Cancel. Tests answer in its place.
using EntryPrompt = std::function<std::optional<QString>(
    QWidget* parent, const QString& archive, std::vector<platform::ArchiveEntry> entries)>;
EntryPrompt DialogEntryPrompt();

}  // namespace sondar::gui
