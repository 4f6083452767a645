/*
 * Edits a private copy of the user toolbars through a window of linked lists. Each button calls a
 * public operation that changes m_toolbars by toolbar id and then brings the lists into line, so
 * the vector is the truth and the widgets only mirror it. Refresh rebuilds the toolbar list, and
 * RefreshButtons follows the selection and refills the name field and the button list. Changes
 * reach the copy at once, also when the dialog is later cancelled, so a caller should take
 * Toolbars() only after the dialog was accepted.
 */
#include "dialogs/CustomizeDialog.h"

#include "app/Commands.h"
#include "resources/ImageStrips.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace sondar::gui {

namespace {

// Menu texts mark their access key with an ampersand, which a list would show as it is: "&Open"
// becomes "Open".
QString PlainText(const CommandText& command) {
    return QString::fromLatin1(command.m_menuText).remove(QLatin1Char('&'));
}

// A command without an image gets a null icon, and its row then shows the text alone.
QIcon CommandIcon(const CommandText& command) {
    return command.m_image ? ToolbarIcon(QString::fromLatin1(command.m_image)) : QIcon();
}

}  // namespace

// The toolbars passed in may only hold command ids that FindCommand knows, because RefreshButtons
// uses the result of that lookup directly.
CCustomizeDialog::CCustomizeDialog(UserToolbars toolbars, QList<QPixmap> userImages,
                                   QWidget* parent)
    : QDialog(parent), m_toolbars(std::move(toolbars)), m_userImages(std::move(userImages)) {
    setWindowTitle(QStringLiteral("Customize"));
    auto* grid = new QGridLayout(this);

    grid->addWidget(new QLabel(QStringLiteral("Toolbars:"), this), 0, 0);
    m_toolbarList = new QListWidget(this);
    grid->addWidget(m_toolbarList, 1, 0, 4, 1);
    m_new = new QPushButton(QStringLiteral("&New"), this);
    auto* remove = new QPushButton(QStringLiteral("&Delete"), this);
    grid->addWidget(m_new, 5, 0);
    grid->addWidget(remove, 6, 0);
    grid->addWidget(new QLabel(QStringLiteral("Toolbar name:"), this), 7, 0);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("toolbarName"));
    grid->addWidget(m_name, 8, 0);
    m_rename = new QPushButton(QStringLiteral("Rena&me"), this);
    grid->addWidget(m_rename, 9, 0);

    grid->addWidget(new QLabel(QStringLiteral("Commands:"), this), 0, 1);
    m_commands = new QListWidget(this);
    m_commands->setIconSize(kImageSize);
    m_commands->setUniformItemSizes(true);
    for (const CommandText& command : AllCommands()) {
        auto* item = new QListWidgetItem(CommandIcon(command), PlainText(command), m_commands);
        // The id travels with the row, so adding a command does not depend on its text or its
        // place in the list.
        item->setData(Qt::UserRole, command.m_id);
    }
    grid->addWidget(m_commands, 1, 1, 8, 1);

    auto* add = new QPushButton(QStringLiteral("&Add >>"), this);
    auto* take = new QPushButton(QStringLiteral("<< &Remove"), this);
    grid->addWidget(add, 2, 2);
    grid->addWidget(take, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("Image:"), this), 5, 2);
    m_image = new QComboBox(this);
    // The item data is what AddCommand receives: -1 for the command's own image, otherwise an
    // index into m_userImages. Labels count from 1 and the data from 0, so "User image 2" carries
    // 1.
    m_image->addItem(QStringLiteral("Command's own"), -1);
    for (int i = 0; i < m_userImages.size(); ++i)
        m_image->addItem(QIcon(m_userImages[i]), QStringLiteral("User image %1").arg(i + 1), i);
    m_image->setEnabled(!m_userImages.isEmpty());
    grid->addWidget(m_image, 6, 2);

    grid->addWidget(new QLabel(QStringLiteral("Buttons on the toolbar:"), this), 0, 3);
    m_buttons = new QListWidget(this);
    m_buttons->setIconSize(kImageSize);
    m_buttons->setUniformItemSizes(true);
    grid->addWidget(m_buttons, 1, 3, 8, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 10, 0, 1, 4);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_new->setObjectName(QStringLiteral("new"));
    m_rename->setObjectName(QStringLiteral("rename"));
    // New takes the name typed since the selection last filled the field.
    connect(m_new, &QPushButton::clicked, this,
            [this] { NewToolbar(m_typed ? m_name->text().trimmed() : QString()); });
    connect(m_rename, &QPushButton::clicked, this,
            [this] { RenameToolbar(CurrentToolbarId(), m_name->text().trimmed()); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteToolbar(CurrentToolbarId()); });
    // textEdited is emitted for the user's typing but not for setText, so filling the field from
    // the selection leaves m_typed alone.
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_typed = true; });
    // Connected before the first Refresh below, whose selection change already arrives here.
    connect(m_toolbarList, &QListWidget::currentRowChanged, this, [this] { RefreshButtons(); });
    connect(add, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* item = m_commands->currentItem())
            AddCommand(CurrentToolbarId(), item->data(Qt::UserRole).toInt(),
                       m_image->currentData().toInt());
    });
    // Goes through the Add button, so a double-click uses the chosen image in the same way.
    connect(m_commands, &QListWidget::itemDoubleClicked, add, &QPushButton::click);
    // With no row selected currentRow is -1, which RemoveButton refuses.
    connect(take, &QPushButton::clicked, this,
            [this] { RemoveButton(CurrentToolbarId(), m_buttons->currentRow()); });

    // 0 stands for no toolbar, here and in CurrentToolbarId.
    Refresh(m_toolbars.empty() ? 0 : m_toolbars.front().m_id);
    resize(760, 420);
}

// The pointer leads into m_toolbars and is good only until a toolbar is added, removed or sorted,
// so callers use it at once and do not keep it.
UserToolbar* CCustomizeDialog::Find(int toolbarId) {
    auto it = std::find_if(m_toolbars.begin(), m_toolbars.end(),
                           [toolbarId](const UserToolbar& t) { return t.m_id == toolbarId; });
    return it == m_toolbars.end() ? nullptr : &*it;
}

int CCustomizeDialog::CurrentToolbarId() const {
    const QListWidgetItem* item = m_toolbarList->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// Answers false when no id is free. The new toolbar is sorted in by id rather than left at the
// end, then selected.
bool CCustomizeDialog::NewToolbar(const QString& name) {
    const auto id = FreeUserToolbarId(m_toolbars);
    if (!id) return false;
    // The default name counts from the id, not from the number of toolbars: the third id gives
    // "Custom 3" even if the first two toolbars were deleted.
    const QString title =
        name.isEmpty() ? QStringLiteral("Custom %1").arg(*id - ID_USER_TOOLBAR_FIRST + 1) : name;
    m_toolbars.push_back({*id, title, {}});
    std::sort(m_toolbars.begin(), m_toolbars.end(),
              [](const UserToolbar& a, const UserToolbar& b) { return a.m_id < b.m_id; });
    Refresh(*id);
    return true;
}

// The size before and after tells whether the id existed; if not, the lists stay untouched.
// Otherwise the first remaining toolbar becomes the selected one.
bool CCustomizeDialog::DeleteToolbar(int toolbarId) {
    const auto before = m_toolbars.size();
    std::erase_if(m_toolbars, [toolbarId](const UserToolbar& t) { return t.m_id == toolbarId; });
    if (m_toolbars.size() == before) return false;
    Refresh(m_toolbars.empty() ? 0 : m_toolbars.front().m_id);
    return true;
}

// A blank name is refused. The id is expected to be the selected toolbar's, as the Rename button
// passes it, since the row that gets the new text is the current one.
bool CCustomizeDialog::RenameToolbar(int toolbarId, const QString& name) {
    UserToolbar* toolbar = Find(toolbarId);
    if (!toolbar || name.trimmed().isEmpty()) return false;
    toolbar->m_name = name;
    if (QListWidgetItem* item = m_toolbarList->currentItem()) item->setText(name);
    return true;
}

// Appends at the end of the toolbar. The same command may be added more than once, as there is no
// check for duplicates.
bool CCustomizeDialog::AddCommand(int toolbarId, int commandId, int userImage) {
    UserToolbar* toolbar = Find(toolbarId);
    if (!toolbar || !FindCommand(commandId)) return false;
    // An index past the images falls back to the command's own: with three images 2 is kept and 3
    // becomes -1.
    if (userImage >= m_userImages.size()) userImage = -1;
    toolbar->m_buttons.push_back({commandId, userImage});
    RefreshButtons();
    return true;
}

// The position is a row of the button list, which equals the index in the toolbar because
// RefreshButtons adds one row per button in order.
bool CCustomizeDialog::RemoveButton(int toolbarId, int position) {
    UserToolbar* toolbar = Find(toolbarId);
    if (!toolbar || position < 0 || position >= int(toolbar->m_buttons.size())) return false;
    toolbar->m_buttons.erase(toolbar->m_buttons.begin() + position);
    RefreshButtons();
    return true;
}

// Selecting an item runs RefreshButtons through the row signal. The call at the end is still
// needed for when nothing gets selected, so that the name and the buttons of a deleted toolbar
// disappear.
void CCustomizeDialog::Refresh(int selectToolbarId) {
    m_toolbarList->clear();
    for (const UserToolbar& toolbar : m_toolbars) {
        auto* item = new QListWidgetItem(toolbar.m_name, m_toolbarList);
        item->setData(Qt::UserRole, toolbar.m_id);
        if (toolbar.m_id == selectToolbarId) m_toolbarList->setCurrentItem(item);
    }
    m_new->setEnabled(int(m_toolbars.size()) < kMaxUserToolbars);
    RefreshButtons();
}

// Without a selected toolbar the name and the buttons are emptied and Rename is disabled.
void CCustomizeDialog::RefreshButtons() {
    m_buttons->clear();
    const UserToolbar* toolbar = Find(CurrentToolbarId());
    m_rename->setEnabled(toolbar != nullptr);
    m_name->setText(toolbar ? toolbar->m_name : QString());
    // The field now shows the selection's name, so pressing New straight away makes a "Custom"
    // name instead of repeating this one.
    m_typed = false;
    if (!toolbar) return;
    for (const UserButton& button : toolbar->m_buttons) {
        const CommandText* command = FindCommand(button.m_command);
        // An image index that no longer exists yields an empty pixmap from value(), not an access
        // out of range.
        const QIcon icon =
            button.m_image >= 0 ? QIcon(m_userImages.value(button.m_image)) : CommandIcon(*command);
        new QListWidgetItem(icon, PlainText(*command), m_buttons);
    }
}

}  // namespace sondar::gui
