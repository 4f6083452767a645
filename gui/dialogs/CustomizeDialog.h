#pragma once
// Toolbar customisation: make up to ten user toolbars, name them, and put
// commands on them or take them off. Works on a copy; Toolbars() is the result.
// A name typed in the name field goes to the toolbar New makes, or with
// Rename to the selected one.

#include "app/UserToolbars.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace sondar::gui {

class CCustomizeDialog final : public QDialog {
    Q_OBJECT
public:
    CCustomizeDialog(UserToolbars toolbars, QList<QPixmap> userImages, QWidget* parent = nullptr);

    const UserToolbars& Toolbars() const { return m_toolbars; }

    // The operations behind the buttons; each answers whether it did anything.
    bool NewToolbar(const QString& name = {});
    bool DeleteToolbar(int toolbarId);
    bool RenameToolbar(int toolbarId, const QString& name);
    bool AddCommand(int toolbarId, int commandId, int userImage = -1);
    bool RemoveButton(int toolbarId, int position);

private:
    UserToolbar* Find(int toolbarId);
    int CurrentToolbarId() const;
    void Refresh(int selectToolbarId);
    void RefreshButtons();

    UserToolbars m_toolbars;
    QList<QPixmap> m_userImages;
    QListWidget* m_toolbarList;
    QLineEdit* m_name;
    QListWidget* m_commands;
    QListWidget* m_buttons;
    QComboBox* m_image;
    QPushButton* m_new;
    QPushButton* m_rename;
    bool m_typed = false;  // the name field holds what the user typed, not the selection's name
};

}  // namespace sondar::gui
