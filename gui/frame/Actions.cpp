/*
 * Builds one QAction for each entry of the command table, then adds what this code decides itself:
 * the key sequences, the commands left disabled and the checkable ones. The id stored on each
 * action as a property is what CommandIdOf reads back, so a slot holding only the action can tell
 * its command. The later steps look actions up by id in the map the table loop fills, so that loop
 * has to come first.
 */
#include "frame/Actions.h"

#include "app/Commands.h"
#include "resources/ImageStrips.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QWidget>

namespace sondar::gui {

namespace {

struct Accelerator {
    int m_id;
    QList<QKeySequence> m_keys;
};

QList<Accelerator> Accelerators() {
    using K = QKeySequence;
    return {
        {ID_FILE_NEW, {K(Qt::CTRL | Qt::Key_N)}},
        {ID_FILE_OPEN, {K(Qt::CTRL | Qt::Key_O)}},
        {ID_FILE_SAVE, {K(Qt::CTRL | Qt::Key_S)}},
        {ID_FILE_PRINT, {K(Qt::CTRL | Qt::Key_P)}},
        {ID_EDIT_UNDO, {K(Qt::CTRL | Qt::Key_Z), K(Qt::ALT | Qt::Key_Backspace)}},
        {ID_EDIT_CUT, {K(Qt::CTRL | Qt::Key_X), K(Qt::SHIFT | Qt::Key_Delete)}},
        {ID_EDIT_COPY, {K(Qt::CTRL | Qt::Key_C), K(Qt::CTRL | Qt::Key_Insert)}},
        {ID_EDIT_PASTE, {K(Qt::CTRL | Qt::Key_V), K(Qt::SHIFT | Qt::Key_Insert)}},
        {ID_NEXT_PANE, {K(Qt::Key_F6)}},
        {ID_PREV_PANE, {K(Qt::SHIFT | Qt::Key_F6)}},
    };
}

// Commands with no handler in the program: their accelerators stay inert, so
// Ctrl+C and Ctrl+V reach the pane that has the focus.
constexpr int kWithoutHandler[] = {ID_FILE_NEW, ID_FILE_SAVE, ID_FILE_PRINT, ID_EDIT_UNDO,
                                   ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE};

// Tests a range, so the look ids must stay contiguous between these two ends: an unrelated id
// numbered in between would become checkable and join the exclusive group.
bool IsLook(int id) {
    return id >= ID_LOOK_2000 && id <= ID_LOOK_WINDOWS_7;
}

}  // namespace

// An action without the property also gives 0, because an invalid QVariant converts to 0.
int CommandIdOf(const QAction* action) {
    return action ? action->property("commandId").toInt() : 0;
}

CActions::CActions(QWidget& frame) : m_looks(new QActionGroup(&frame)) {
    m_looks->setExclusive(true);
    for (const CommandText& command : AllCommands()) {
        auto* action = new QAction(QString::fromLatin1(command.m_menuText), &frame);
        action->setProperty("commandId", command.m_id);
        action->setStatusTip(StatusPrompt(command));
        action->setToolTip(Tooltip(command));
        if (command.m_image) action->setIcon(ToolbarIcon(QString::fromLatin1(command.m_image)));
        if (IsLook(command.m_id)) {
            action->setCheckable(true);
            m_looks->addAction(action);
        }
        frame.addAction(action);
        m_actions.insert(command.m_id, action);
    }
    // A lookup by an id outside the command table gives null, and the result is used directly: the
    // ids in both lists and those named below must be in the table.
    for (const Accelerator& accelerator : Accelerators())
        m_actions.value(accelerator.m_id)->setShortcuts(accelerator.m_keys);
    for (int id : kWithoutHandler)
        m_actions.value(id)->setEnabled(false);
    m_actions.value(ID_VIEW_STATUS_BAR)->setCheckable(true);
    m_actions.value(ID_FOLLOW)->setCheckable(true);
    m_actions.value(ID_VIEW_STATUS_BAR)->setChecked(true);
}

}  // namespace sondar::gui
