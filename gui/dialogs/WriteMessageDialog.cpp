/*
 * Asks for a message in a small modal dialog and returns what was typed. DialogMessagePrompt()
 * wraps the dialog in a function, so that the code asking needs no knowledge of the widget.
 */
#include "dialogs/WriteMessageDialog.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sondar::gui {

CMessageDlg::CMessageDlg(QWidget* parent) : QDialog(parent), m_field(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("Sondar Message"));
    setProperty("dialogId", 351);
    m_field->setObjectName(QStringLiteral("Message"));
    m_field->setProperty("controlId", 1008);
    // Tab moves on to the buttons instead of putting a tab character into the message.
    m_field->setTabChangesFocus(true);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_field, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(420, 200);
}

QString CMessageDlg::Message() const {
    return m_field->toPlainText();
}

MessagePrompt DialogMessagePrompt() {
    return [](QWidget* parent) -> std::optional<QString> {
        CMessageDlg dialog(parent);
        // Closing the window counts as Cancel. OK with an empty field gives an empty string, which
        // is not the same as no answer.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Message();
    };
}

}  // namespace sondar::gui
