#pragma once
// One QAction per command of the table, owned by the frame, each carrying
// its command id in the "commandId" property; shortcuts are the program's
// accelerators and work whether or not a menu shows the action.

#include <QHash>

class QAction;
class QActionGroup;
class QWidget;

namespace sondar::gui {

class CActions {
public:
    explicit CActions(QWidget& frame);

    // The action of a command id; null for an id without one.
    QAction* Get(int id) const { return m_actions.value(id); }
    QActionGroup* Looks() const { return m_looks; }
    const QHash<int, QAction*>& All() const { return m_actions; }

private:
    QHash<int, QAction*> m_actions;
    QActionGroup* m_looks = nullptr;
};

// The command id an action carries, or 0.
int CommandIdOf(const QAction* action);

}  // namespace sondar::gui
