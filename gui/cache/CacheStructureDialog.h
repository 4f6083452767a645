#pragma once
// "Define Cache Structure" (dialog 329, CCacheDlg of old): the user describes a cache's record
// layout member by member, from a C declaration or from a .cds file. The dialog works on a copy;
// the caller's structure changes only on OK.

#include <QDialog>
#include <QFileDialog>

#include <functional>
#include <memory>

#include "cache/CacheDS.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTreeView;

namespace sondar {
class INotifier;
}

namespace sondar::gui {

class CMemberListModel;

class CCacheStructureDialog final : public QDialog {
    Q_OBJECT
public:
    CCacheStructureDialog(INotifier& notifier, const QString& cacheName,
                          const QString& instanceName, const CCacheDS& structure,
                          QWidget* parent = nullptr);
    ~CCacheStructureDialog() override;

    // Shows the dialog; on OK `structure` takes the edited layout. True when confirmed.
    static bool Define(QWidget* parent, INotifier& notifier, const QString& cacheName,
                       const QString& instanceName, CCacheDS& structure);

    // The edited copy.
    const CCacheDS& Structure() const { return m_copy; }

    // Asks for a file to load or save; an empty answer means none. Tests answer
    // without a file dialog.
    using PathChooser = std::function<QString(QWidget* parent)>;
    void SetPathChoosers(PathChooser open, PathChooser save);

    static constexpr const char* kFilter = "Sondar Cache Definition Files (*.cds);;All Files (*)";
    // The file dialog Load or Save shows: .cds files first; Load starts with
    // the name "*.cds", Save with "Cache".
    static std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent,
                                                       QFileDialog::AcceptMode mode);
    // The drop-down's types; the list shows them sorted.
    static const QStringList& TypeTexts();

private:
    void OnAdd();
    void OnRemove();
    void OnParse();
    void OnLoad();
    void OnSave();
    void Refill();
    void Tell(const QString& text);

    INotifier& m_notifier;
    CCacheDS m_copy;
    PathChooser m_openPath;
    PathChooser m_savePath;
    QLineEdit* m_columnName = nullptr;
    QComboBox* m_dataType = nullptr;
    QLineEdit* m_arraySize = nullptr;
    QPlainTextEdit* m_declaration = nullptr;
    QTreeView* m_list = nullptr;
    CMemberListModel* m_model = nullptr;
};

}  // namespace sondar::gui
