/*
 * Shows the entries of an archive in a list and hands back the name of the one picked. The
 * constructor orders the entries, gives them to the model and selects the first row; Chosen later
 * reads the current row back through the same model. DialogEntryPrompt wraps showing, waiting and
 * reading in one callable, so callers need not know the dialog.
 */
#include "dialogs/EntryDialog.h"

#include "models/EntryListModel.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace sondar::gui {

CEntryDialog::CEntryDialog(const QString& archive, std::vector<platform::ArchiveEntry> entries,
                           QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Open Log from Archive"));
    setObjectName(QStringLiteral("EntryDialog"));
    // Has to happen before the entries are moved into the model, since it is this order that makes
    // row 0 the suggested choice.
    platform::LogsFirst(entries);
    m_model = new CEntryListModel(std::move(entries), this);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("%1 holds several files. Choose the log to open:")
                                 .arg(QFileInfo(archive).fileName()),
                             this);
    label->setToolTip(archive);
    layout->addWidget(label);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("EntryList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setModel(m_model);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(CEntryListModel::kName, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(CEntryListModel::kSize, QHeaderView::ResizeToContents);
    if (m_model->rowCount() > 0) m_list->setCurrentIndex(m_model->index(0, 0));
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click accepts at once, as Open does with the current row.
    connect(m_list, &QTreeView::doubleClicked, this, &QDialog::accept);
    resize(520, 300);
}

// Does not look at whether the dialog was accepted; the prompt below checks that first. The view
// shows the model directly, without a sorting proxy, so its row is the model's row.
std::optional<QString> CEntryDialog::Chosen() const {
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid()) return std::nullopt;
    return QString::fromStdString(m_model->At(current.row()).name);
}

// Pressing Open on an empty list gives none, just like Cancel.
EntryPrompt DialogEntryPrompt() {
    return [](QWidget* parent, const QString& archive,
              std::vector<platform::ArchiveEntry> entries) -> std::optional<QString> {
        CEntryDialog dialog(archive, std::move(entries), parent);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Chosen();
    };
}

}  // namespace sondar::gui
