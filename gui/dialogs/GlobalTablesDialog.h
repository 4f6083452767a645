#pragma once
// "Global Tables" (dialog 339, CGBLTables of old): the local global-table and data-dictionary spec
// files of the JDE installation, all selected to start with; "Delete Selected" asks, then deletes
// the files still selected; "Cancel" deletes nothing.

#include "config/WinePath.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMessageBox;
class QPushButton;
class QTreeWidget;

namespace sondar {
class INotifier;
}

namespace sondar::gui {

class CGlobalTablesDialog final : public QDialog {
    Q_OBJECT
public:
    CGlobalTablesDialog(const config::JdeLocations& locations, INotifier& notifier,
                        QWidget* parent = nullptr);

    // Asks whether to delete: true for yes. Tests answer in its place.
    using DeleteQuestion = std::function<bool(QWidget* parent, const QString& question)>;
    void SetDeleteQuestion(DeleteQuestion ask) { m_ask = std::move(ask); }
    // The box the question is asked in: Yes and No, No the default, so that
    // Enter alone never deletes.
    static std::unique_ptr<QMessageBox> MakeDeleteQuestion(QWidget* parent,
                                                           const QString& question);

    QTreeWidget* List() const { return m_list; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* CancelButton() const { return m_cancel; }

    enum Column { kSpecFile, kSize };

private:
    void Fill(const config::JdeLocations& locations);
    void DeleteSelected();

    INotifier& m_notifier;
    DeleteQuestion m_ask;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_cancel = nullptr;
    std::vector<std::string> m_specFiles;  // full paths, in the order found
};

}  // namespace sondar::gui
