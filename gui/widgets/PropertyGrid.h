#pragma once
// A property grid: named values in groups and subgroups, a value column that
// edits in place (a drop-down where a property offers choices), changed
// values in bold, and the selected property's description under the list.

#include <QStringList>
#include <QTreeWidgetItem>
#include <QWidget>

class QLabel;
class QTreeWidget;

namespace sondar::gui {

// One row of the grid: a group when it has no value of its own. The value
// counts as changed while it differs from the value it was created with.
class CGridProperty : public QTreeWidgetItem {
public:
    // A group.
    explicit CGridProperty(const QString& name);
    // A property with its value, its description and the choices it offers;
    // with `onlyChoices` no other text can be entered.
    CGridProperty(const QString& name, const QString& value, const QString& description,
                  const QStringList& options = {}, bool onlyChoices = false);

    bool IsGroup() const { return m_group; }
    QString Name() const { return text(0); }
    QString Value() const { return text(1); }
    // Sets the value as an edit by the user does.
    void SetValue(const QString& value) { setText(1, value); }
    bool IsModified() const { return !m_group && Value() != m_original; }
    const QString& Description() const { return m_description; }
    const QStringList& Options() const { return m_options; }
    bool OnlyChoices() const { return m_onlyChoices; }

    QVariant data(int column, int role) const override;

private:
    bool m_group = false;
    QString m_original;
    QString m_description;
    QStringList m_options;
    bool m_onlyChoices = false;
};

class CPropertyGrid final : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyGrid(QWidget* parent = nullptr);

    // Adds a row at the top level, or under `parent`; the grid owns it.
    CGridProperty* Add(CGridProperty* property, CGridProperty* parent = nullptr);
    int GroupCount() const;
    CGridProperty* Group(int index) const;

    QTreeWidget* Tree() const { return m_tree; }
    // The description area's text, as shown for the current row.
    QString DescriptionText() const;

private:
    void ShowDescription(QTreeWidgetItem* item);

    QTreeWidget* m_tree = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_description = nullptr;
};

}  // namespace sondar::gui
