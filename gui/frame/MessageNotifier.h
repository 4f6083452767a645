#pragma once
// The desktop program's notifier: every message for the user becomes a
// message box on the UI thread, whichever thread reports it.

#include "base/Notifier.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace sondar::gui {

class CMessageNotifier final : public QObject, public INotifier {
    Q_OBJECT
public:
    explicit CMessageNotifier(QObject* parent = nullptr) : QObject(parent) {}

    // The window the boxes are shown over; none before the frame exists.
    void SetWindow(QWidget* window) { m_window = window; }

    // On the UI thread the box shows at once (and waits, like any message
    // box); from a worker the message is posted and the worker goes on.
    void Notify(std::string_view text, std::string_view detail) override;

private:
    void Show(const QString& text, const QString& detail);

    QPointer<QWidget> m_window;
};

}  // namespace sondar::gui
