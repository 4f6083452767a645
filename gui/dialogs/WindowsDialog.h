#pragma once
// "Windows": the open documents in a list, to activate one or close some.

#include <QDialog>

#include <functional>

class QListWidget;

namespace sondar::gui {

class CWindowsDialog final : public QDialog {
    Q_OBJECT
public:
    // `close` closes the document at a position of `titles` when the user asks.
    CWindowsDialog(const QStringList& titles, int current, std::function<void(int)> close,
                   QWidget* parent = nullptr);

    // The document to activate once the dialog is done, or -1.
    int Activated() const { return m_activated; }
    QListWidget* List() const { return m_list; }

    void ActivateSelected();
    void CloseSelected();

private:
    QListWidget* m_list;
    std::function<void(int)> m_close;
    QList<int> m_positions;  // each row's position in the titles it was given
    int m_activated = -1;
};

}  // namespace sondar::gui
