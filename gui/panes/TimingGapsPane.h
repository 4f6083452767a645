#pragma once
// "Timing Gaps": the entries that ended a silence of their thread longer
// than the threshold, latest first, and their export to CSV or text.

#include "panes/EntryListPane.h"
#include "panes/GapExport.h"

#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace sondar {
class INotifier;
}

namespace sondar::gui {

class CTimingGapsPane final : public CEntryListPane {
    Q_OBJECT
public:
    static constexpr int kExportCommand = 32796;

    CTimingGapsPane(QWidget* parent);

    // The model's gaps in log order, each row going in at the top.
    void Fill(std::shared_ptr<const CLogModel> model);

    // Who hears of a refused file type or a failed write.
    void SetNotifier(INotifier* notifier) { m_notifier = notifier; }
    // Asks for the file to write; by default the save dialog. An empty name cancels.
    void SetFileChooser(std::function<QString()> chooser) { m_chooser = std::move(chooser); }

    // The context menu is offered only while a row is selected.
    bool OffersExport() const;
    QAction* ExportAction() const { return m_export; }
    // Writes every row, in the order shown, to a file the chooser names.
    void Export();
    // Every row as the export writes it, in the order shown.
    std::vector<GapExportRow> ExportRows() const;

private:
    void ShowMenu(const QPoint& at);
    QString AskFileName();

    QMenu* m_menu;
    QAction* m_export;
    INotifier* m_notifier = nullptr;
    std::function<QString()> m_chooser;
};

}  // namespace sondar::gui
