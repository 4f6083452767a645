/*
 * Lists the spec files found under the installation named in jde.ini and deletes those the user
 * leaves selected. Fill runs once from the constructor and records each path in m_specFiles, while
 * the list item carries the index of its path. DeleteSelected follows these indices back, so
 * sorting the list does not change which file a row means. The question before deleting is a
 * replaceable function, and failures go to the notifier, which has to outlive the dialog.
 */
#include "dialogs/GlobalTablesDialog.h"

#include "base/Notifier.h"
#include "config/ProfileFile.h"
#include "config/SpecFiles.h"
#include "platform/Directory.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sondar::gui {

namespace {

// The index is kept on the path column and the raw size on the size column, apart from the texts
// shown there.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kSizeRole = Qt::UserRole + 1;

// Rows sort by path without regard to case, or by size as a number.
class CSpecFileItem final : public QTreeWidgetItem {
public:
    CSpecFileItem(const config::SpecFile& file, int index) {
        setText(CGlobalTablesDialog::kSpecFile, QString::fromStdString(file.m_path));
        setText(CGlobalTablesDialog::kSize, QLocale().toString(qulonglong(file.m_size)));
        setTextAlignment(CGlobalTablesDialog::kSize, Qt::AlignRight | Qt::AlignVCenter);
        setData(CGlobalTablesDialog::kSpecFile, kIndexRole, index);
        setData(CGlobalTablesDialog::kSize, kSizeRole,
                QVariant::fromValue<qulonglong>(file.m_size));
    }

    // Sizes are compared by the stored number, because the shown text is formatted for the locale:
    // as text "10,000" would come before "9,000". An item outside a tree has no sort column and
    // compares by path.
    bool operator<(const QTreeWidgetItem& other) const override {
        if (treeWidget() != nullptr && treeWidget()->sortColumn() == CGlobalTablesDialog::kSize)
            return data(CGlobalTablesDialog::kSize, kSizeRole).toULongLong() <
                   other.data(CGlobalTablesDialog::kSize, kSizeRole).toULongLong();
        return text(CGlobalTablesDialog::kSpecFile)
                   .compare(other.text(CGlobalTablesDialog::kSpecFile), Qt::CaseInsensitive) < 0;
    }
};

}  // namespace

// The list is filled before the dialog is shown, so a message about a missing installation path
// comes before the window.
CGlobalTablesDialog::CGlobalTablesDialog(const config::JdeLocations& locations, INotifier& notifier,
                                         QWidget* parent)
    : QDialog(parent), m_notifier(notifier), m_ask([](QWidget* owner, const QString& question) {
          // exec returns the button pressed, so whatever is not Yes counts as a refusal.
          return MakeDeleteQuestion(owner, question)->exec() == QMessageBox::Yes;
      }) {
    setWindowTitle(QStringLiteral("Global Tables"));
    setProperty("dialogId", 339);
    m_list = new QTreeWidget;
    m_list->setProperty("controlId", 338);
    m_list->setHeaderLabels({QStringLiteral("Spec File"), QStringLiteral("Size")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setColumnWidth(kSpecFile, 420);
    m_list->header()->setSortIndicatorShown(true);
    m_list->setSortingEnabled(true);

    m_delete = new QPushButton(QStringLiteral("Delete Selected"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_delete->setDefault(true);
    m_delete->setProperty("controlId", 1);
    m_cancel->setProperty("controlId", 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(600, 360);

    connect(m_delete, &QPushButton::clicked, this, &CGlobalTablesDialog::DeleteSelected);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    Fill(locations);
    m_list->setFocus();
}

// Leaves the list empty if the installation path is unknown; the dialog can still be opened and
// closed.
void CGlobalTablesDialog::Fill(const config::JdeLocations& locations) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_list->clear();
    m_specFiles.clear();
    const std::string install =
        config::InstallationPath(config::ProfileFile::Read(locations.m_jdeIni));
    if (install.empty()) {
        // The wait cursor is taken back before the message, as it would otherwise stay while the
        // user reads it. Each way out of this function has to restore it once, because Qt stacks
        // override cursors.
        QApplication::restoreOverrideCursor();
        m_notifier.Notify("Could not determine installation path.", locations.m_jdeIni);
        return;
    }
    // jde.ini gives the installation as a Windows path, which is turned into a local one before
    // the search.
    const std::vector<config::SpecFile> files =
        config::FindSpecFiles(config::WindowsToLocalPath(install, locations.m_winePrefix));
    // With sorting on, the tree would sort anew as items are inserted.
    m_list->setSortingEnabled(false);
    for (const config::SpecFile& file : files) {
        // The size before push_back is the index this path is about to get: 0 for the first file,
        // 1 for the second.
        auto* item = new CSpecFileItem(file, int(m_specFiles.size()));
        m_specFiles.push_back(file.m_path);
        m_list->addTopLevelItem(item);
        // Selection belongs to the tree, so the item has to be in it first.
        item->setSelected(true);
    }
    // Gives the keyboard a starting row. NoUpdate is needed because making an item current would
    // otherwise select it alone and drop the selection just made.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    m_list->setSortingEnabled(true);
    m_list->sortItems(kSpecFile, Qt::AscendingOrder);
    QApplication::restoreOverrideCursor();
}

// The escape button makes Esc and closing the box count as No. The caller owns the box.
std::unique_ptr<QMessageBox> CGlobalTablesDialog::MakeDeleteQuestion(QWidget* parent,
                                                                     const QString& question) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Global Tables"),
                                             question, QMessageBox::Yes | QMessageBox::No, parent);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

// Asks once for the whole selection, then tries each file and closes the dialog, so rows of
// deleted files need not be taken out of the list.
void CGlobalTablesDialog::DeleteSelected() {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // Nothing selected: nothing to ask about, and the dialog closes as before.
    if (!selected.isEmpty()) {
        const QString question = selected.size() == 1
                                     ? QStringLiteral("Delete 1 file?")
                                     : QStringLiteral("Delete %L1 files?").arg(selected.size());
        // No keeps the dialog open with its selection, to change or cancel.
        if (!m_ask(this, question)) return;
    }
    std::string failures;
    int failed = 0;
    for (const QTreeWidgetItem* item : selected) {
        const int index = item->data(kSpecFile, kIndexRole).toInt();
        std::string error;
        // A failure does not stop the loop; its text is added on a line of its own and the
        // remaining files are still tried.
        if (!platform::DeleteFile(m_specFiles[std::size_t(index)], error)) {
            failures += (failures.empty() ? "" : "\n") + error;
            ++failed;
        }
    }
    // The user is told which files stay, rather than led to think them gone.
    if (failed > 0)
        m_notifier.Notify(failed == 1 ? "1 file could not be deleted."
                                      : std::to_string(failed) + " files could not be deleted.",
                          failures);
    accept();
}

}  // namespace sondar::gui
