#pragma once
// The "Sondar Message" dialog of Write Message: one multi-line field for the
// text of the marker line.

#include <QDialog>

#include <functional>
#include <optional>

class QPlainTextEdit;

namespace sondar::gui {

class CMessageDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CMessageDlg(QWidget* parent = nullptr);

    QString Message() const;
    QPlainTextEdit* Field() const { return m_field; }

private:
    QPlainTextEdit* m_field;
};

// Asks for the message: the text on OK, none on Cancel. Tests answer in its place.
using MessagePrompt = std::function<std::optional<QString>(QWidget* parent)>;
MessagePrompt DialogMessagePrompt();

}  // namespace sondar::gui
