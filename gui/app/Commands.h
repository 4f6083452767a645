#pragma once
// The program's command ids and their fixed texts: menu text, status prompt,
// tooltip and toolbar image. Menus, toolbars, accelerators and the customise
// dialog all read this one table.

#include <QString>

#include <span>

namespace sondar::gui {

enum CommandId : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_MRU_FIRST = 57616,
    ID_FILE_MRU_LAST = 57631,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBARS = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_CUSTOMIZE = 126,
    ID_WINDOW_MANAGER = 131,
    ID_LOOK_2000 = 205,
    ID_LOOK_OFFICE_XP = 206,
    ID_LOOK_WINDOWS_XP = 207,
    ID_LOOK_OFFICE_2003 = 208,
    ID_LOOK_VS_2005 = 209,
    ID_LOOK_VS_2008 = 210,
    ID_LOOK_OFFICE_2007_BLUE = 215,
    ID_LOOK_OFFICE_2007_BLACK = 216,
    ID_LOOK_OFFICE_2007_SILVER = 217,
    ID_LOOK_OFFICE_2007_AQUA = 218,
    ID_LOOK_WINDOWS_7 = 219,
    // The JDE Processes pane's own bar.
    ID_PROCESS_TOGGLE_TRACING = 32780,
    ID_PROCESS_ANALYZE = 32783,
    ID_PROCESS_REFRESH = 32784,
    ID_PROCESS_CLEAR_FILE = 32786,
    ID_PROCESS_CLEAR_CACHES = 32787,
    ID_ANALYZE = 32788,
    ID_CLEAR_DEBUG_FILE = 32789,
    ID_OPEN_AS_TEXT = 32790,
    ID_GLOBAL_TABLES = 32791,
    ID_CONVERT_DATES = 32792,
    ID_JDE_SETTINGS = 32793,
    ID_OPTIONS = 32794,
    ID_FIND = 32797,
    ID_REFRESH_DATA = 32800,
    ID_DEFINE_STRUCTURE = 32801,
    ID_CLOSE_ALL = 32806,
    ID_WRITE_MESSAGE = 32815,
    ID_COMPARE_WITH = 32816,
    ID_FOLLOW = 32817,
    ID_NEW_HORZ_TAB_GROUP = 32807,
    ID_NEW_VERT_TAB_GROUP = 32808,
    ID_INDICATOR_BITNESS = 358,
    ID_USER_TOOLBAR_FIRST = 59432,
    ID_USER_TOOLBAR_LAST = 59441,
};

constexpr int kRecentFileCount = 4;

struct CommandText {
    int m_id;
    const char* m_menuText;  // with its & mnemonic, no accelerator
    const char* m_prompt;    // status prompt, a line break, then the tooltip
    const char* m_image;     // toolbar image in the resources, or null
};

// Every command that has an action, in a stable order.
std::span<const CommandText> AllCommands();
const CommandText* FindCommand(int id);

// The two halves of a prompt: what the status bar shows, and the tooltip.
QString StatusPrompt(const CommandText& command);
QString Tooltip(const CommandText& command);

}  // namespace sondar::gui
