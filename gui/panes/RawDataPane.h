#pragma once
// The full message of the entry selected in the detail view, read-only; the
// user selects part of it and copies it with Ctrl+C.

#include "panes/Pane.h"

class QPlainTextEdit;

namespace sondar::gui {

class CRawDataPane final : public CPane {
    Q_OBJECT
public:
    CRawDataPane(const QFont& font, QWidget* parent);

    void SetText(const QString& text);
    QString Text() const;
    QPlainTextEdit* Field() const { return m_field; }

private:
    QPlainTextEdit* m_field;
};

}  // namespace sondar::gui
