/*
 * Wraps a plain text editor as a pane whose text can be selected and copied but not edited.
 */
#include "panes/RawDataPane.h"

#include <QPlainTextEdit>

namespace sondar::gui {

CRawDataPane::CRawDataPane(const QFont& font, QWidget* parent)
    : CPane(kRawDataPane, QStringLiteral("Raw Data"), QStringLiteral("RawDataPane"), parent),
      m_field(new QPlainTextEdit(this)) {
    m_field->setReadOnly(true);
    // Set after setReadOnly, which resets these flags and would drop selection by keyboard.
    m_field->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_field->setFont(font);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidget(m_field);
}

void CRawDataPane::SetText(const QString& text) {
    m_field->setPlainText(text);
}

QString CRawDataPane::Text() const {
    return m_field->toPlainText();
}

}  // namespace sondar::gui
