#pragma once
// "Convert Dates": a JDE Julian date (CYYDDD) into a calendar date, and a
// calendar date into a Julian date. Changes nothing outside itself.

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace sondar {
class INotifier;
}

namespace sondar::gui {

class CConvertDates final : public QDialog {
    Q_OBJECT
public:
    explicit CConvertDates(INotifier& notifier, QWidget* parent = nullptr);

    QLineEdit* JulianInput() const { return m_julian; }
    QLineEdit* GregorianResult() const { return m_gregorian; }
    QDateEdit* Picker() const { return m_picker; }
    QLineEdit* JulianResult() const { return m_julianResult; }
    QPushButton* ToGregorianButton() const { return m_toGregorian; }
    QPushButton* ToJulianButton() const { return m_toJulian; }

private:
    void ToGregorian();
    void ToJulian();

    INotifier& m_notifier;
    QLineEdit* m_julian = nullptr;
    QPushButton* m_toGregorian = nullptr;
    QLineEdit* m_gregorian = nullptr;
    QDateEdit* m_picker = nullptr;
    QPushButton* m_toJulian = nullptr;
    QLineEdit* m_julianResult = nullptr;
};

}  // namespace sondar::gui
