/*
 * Lists the open documents by title; the user can activate one or close several. m_positions runs
 * parallel to the rows and holds the position each title had at the start, so a row must leave
 * both together. Closing calls back at once and keeps the dialog open, while activating records a
 * position for the caller and ends the dialog.
 */
#include "dialogs/WindowsDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sondar::gui {

CWindowsDialog::CWindowsDialog(const QStringList& titles, int current,
                               std::function<void(int)> close, QWidget* parent)
    : QDialog(parent), m_list(new QListWidget(this)), m_close(std::move(close)) {
    setWindowTitle(QStringLiteral("Windows"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int i = 0; i < titles.size(); ++i) {
        m_list->addItem(titles[i]);
        m_positions.append(i);
    }
    if (current >= 0 && current < titles.size()) m_list->setCurrentRow(current);

    auto* activate = new QPushButton(QStringLiteral("&Activate"), this);
    auto* closeButton = new QPushButton(QStringLiteral("&Close Window(s)"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* side = new QVBoxLayout;
    side->addWidget(activate);
    side->addWidget(closeButton);
    side->addStretch();
    side->addWidget(buttons);
    auto* row = new QHBoxLayout(this);
    row->addWidget(m_list, 1);
    row->addLayout(side);

    connect(activate, &QPushButton::clicked, this, &CWindowsDialog::ActivateSelected);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CWindowsDialog::ActivateSelected);
    connect(closeButton, &QPushButton::clicked, this, &CWindowsDialog::CloseSelected);
    // OK also ends the dialog as accepted, but leaves Activated() at -1, so the caller must look
    // there and not at the dialog's result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    resize(520, 300);
}

void CWindowsDialog::ActivateSelected() {
    const int row = m_list->currentRow();
    if (row < 0) return;
    m_activated = m_positions[row];
    accept();
}

void CWindowsDialog::CloseSelected() {
    QList<int> rows;
    for (const QListWidgetItem* item : m_list->selectedItems())
        rows.append(m_list->row(item));
    std::sort(rows.begin(), rows.end(),
              std::greater<>());  // later rows first keep the others' rows
    // The callback gets the original position, not the row. Closing rows 3 and 1 of five leaves
    // positions 0, 2, 4; closing row 1 next passes 2.
    for (int row : rows) {
        m_close(m_positions[row]);
        // takeItem() hands the item over to the caller, who has to delete it.
        delete m_list->takeItem(row);
        m_positions.removeAt(row);
    }
}

}  // namespace sondar::gui
