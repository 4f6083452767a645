#pragma once
// "JDE Settings" (dialog 346, CSettings of old): the workstation's jde.ini debug, security, mail,
// network and UBE entries and the JAS logging sections in one property grid. Apply and OK write
// only the values the user changed, each to its own file and section; Cancel writes nothing.

#include "widgets/PropertyGrid.h"

#include <QDialog>

#include <string>

class QLabel;

namespace sondar {
class INotifier;
}
namespace sondar::config {
class JdeConfig;
}

namespace sondar::gui {

// A grid property that knows the file and section it is written to; groups
// have neither.
class CJDEPropSetting final : public CGridProperty {
public:
    using CGridProperty::CGridProperty;
    CJDEPropSetting(const QString& name, const QString& value, const QString& description,
                    std::string file, const QString& section, const QStringList& options = {},
                    bool onlyChoices = false)
        : CGridProperty(name, value, description, options, onlyChoices),
          m_file(std::move(file)),
          m_section(section) {}

    std::string m_file;  // local path, as the system spells it
    QString m_section;
};

class CJdeSettingsDialog final : public QDialog {
    Q_OBJECT
public:
    CJdeSettingsDialog(const config::JdeConfig& config, INotifier& notifier,
                       QWidget* parent = nullptr);

    CPropertyGrid& Grid() const { return *m_grid; }
    // Says why jde.ini could not be read; hidden when it was.
    QLabel* ReadProblem() const { return m_readProblem; }
    // The property under the path of group and property names, or null.
    CJDEPropSetting* Find(const QStringList& path) const;

    // Writes every changed value; a file that cannot be written is reported.
    // True when all were written.
    bool WriteChanged();

    static constexpr int kApplyId = 357;

private:
    void Build(const config::JdeConfig& config);
    bool WriteTree(CGridProperty& group);
    void OnOk();

    INotifier& m_notifier;
    CPropertyGrid* m_grid = nullptr;
    QLabel* m_readProblem = nullptr;
};

}  // namespace sondar::gui
