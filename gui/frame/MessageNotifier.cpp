/*
 * Turns UTF-8 message text into QString copies and shows it in a modal warning box on the thread
 * the notifier object lives in, directly or through a queued call.
 */
#include "frame/MessageNotifier.h"

#include <QMessageBox>
#include <QThread>

namespace sondar::gui {

void CMessageNotifier::Notify(std::string_view text, std::string_view detail) {
    const QString message = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QString more = QString::fromUtf8(detail.data(), qsizetype(detail.size()));
    if (QThread::currentThread() == thread()) {
        Show(message, more);
        return;
    }
    // The strings are captured by value because the caller's views may be gone when the queued
    // call runs.
    QMetaObject::invokeMethod(
        this, [this, message, more] { Show(message, more); }, Qt::QueuedConnection);
}

void CMessageNotifier::Show(const QString& text, const QString& detail) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Sondar"), text, QMessageBox::Ok,
                    m_window.data());
    if (!detail.isEmpty()) box.setInformativeText(detail);
    box.exec();
}

}  // namespace sondar::gui
