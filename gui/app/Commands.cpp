/*
 * Keeps the fixed texts of the commands in one constant array and answers questions from it. A
 * caller either walks the array through the span or finds one entry by id, then hands that entry
 * to the two prompt functions, which cut its prompt at the line break. The array never changes at
 * run time and lives as long as the program, so spans and pointers to its entries stay valid and
 * need no lock. QStrings are built afresh on each call.
 */
#include "app/Commands.h"

#include <algorithm>
#include <array>

namespace sondar::gui {

namespace {

// The length is deduced from the entries, so adding one needs no count to be kept in step. Each
// prompt holds one '\n', which the two functions at the end rely on. The order is not by id: Undo
// (57643) stands before Cut (57635), so a lookup cannot use a binary search. Some ids have no
// entry, ID_FIND and ID_PROCESS_REFRESH among them. Taking an entry out also makes
// ParseUserToolbars drop the saved user buttons for that command.
constexpr std::array kCommands{
    CommandText{ID_FILE_NEW, "&New", "Create a new document\nNew", nullptr},
    CommandText{ID_FILE_OPEN, "&Open...", "Open an existing document\nOpen", ":/toolbar/open.svg"},
    CommandText{ID_FILE_CLOSE, "&Close", "Close the active document\nClose", nullptr},
    CommandText{ID_FILE_SAVE, "&Save", "Save the active document\nSave", nullptr},
    CommandText{ID_FILE_PRINT, "&Print...", "Print the active document\nPrint", nullptr},
    CommandText{ID_EDIT_UNDO, "&Undo", "Undo the last action\nUndo", nullptr},
    CommandText{ID_EDIT_CUT, "Cu&t", "Cut the selection and put it on the Clipboard\nCut", nullptr},
    CommandText{ID_EDIT_COPY, "&Copy", "Copy the selection and put it on the Clipboard\nCopy",
                nullptr},
    CommandText{ID_EDIT_PASTE, "&Paste", "Insert Clipboard contents\nPaste", nullptr},
    CommandText{ID_APP_EXIT, "E&xit", "Quit the application\nExit", nullptr},
    CommandText{ID_NEXT_PANE, "Next Pane", "Switch to the next window pane\nNext Pane", nullptr},
    CommandText{ID_PREV_PANE, "Previous Pane",
                "Switch back to the previous window pane\nPrevious Pane", nullptr},
    CommandText{ID_ANALYZE, "Analyze", "Analyze File\nAnalyze", ":/toolbar/analyze.svg"},
    CommandText{ID_FOLLOW, "Follow", "Read what is appended to the log as it grows\nFollow",
                ":/toolbar/follow.svg"},
    CommandText{ID_CLEAR_DEBUG_FILE, "Clear Debug File", "Clear Debug File\nClear",
                ":/toolbar/clear.svg"},
    CommandText{ID_OPEN_AS_TEXT, "Open as Text",
                "Open Current Session in Text Editor\nOpen as Text", ":/toolbar/text.svg"},
    CommandText{
        ID_COMPARE_WITH, "Compare With...",
        "Compare this log with another: what got slower, what runs more often\nCompare With",
        nullptr},
    CommandText{ID_GLOBAL_TABLES, "Global Tables",
                "Delete the local global table spec files\nGlobal Tables",
                ":/toolbar/globaltables.svg"},
    CommandText{ID_CONVERT_DATES, "Convert Dates",
                "Convert between JDE Julian dates and calendar dates\nConvert Dates",
                ":/toolbar/dates.svg"},
    CommandText{ID_JDE_SETTINGS, "JDE Settings", "Edit the JDE debug settings\nJDE Settings",
                ":/toolbar/jdesettings.svg"},
    CommandText{ID_OPTIONS, "Options", "Change the program's options\nOptions",
                ":/toolbar/options.svg"},
    CommandText{ID_VIEW_STATUS_BAR, "&Status Bar", "Show or hide the status bar\nStatus Bar",
                nullptr},
    CommandText{ID_VIEW_CUSTOMIZE, "Customize...", "Customize the toolbars\nCustomize", nullptr},
    CommandText{ID_WINDOW_MANAGER, "Windows ...", "Manage the open windows\nWindows", nullptr},
    CommandText{ID_NEW_HORZ_TAB_GROUP, "New Horizontal Tab Group",
                "Move the active tab into a new horizontal tab group\nNew Horizontal Tab Group",
                nullptr},
    CommandText{ID_NEW_VERT_TAB_GROUP, "New Vertical Tab Group",
                "Move the active tab into a new vertical tab group\nNew Vertical Tab Group",
                nullptr},
    CommandText{ID_CLOSE_ALL, "Close All", "Close all open documents\nClose All", nullptr},
    CommandText{ID_DEFINE_STRUCTURE, "Define Structure",
                "Define Cache Columns and Structure\nDefine Cache", ":/toolbar/structure.svg"},
    CommandText{ID_REFRESH_DATA, "Refresh Data", "Refresh Cache Data\nRefresh",
                ":/toolbar/refresh.svg"},
    CommandText{ID_APP_ABOUT, "&About Sondar...",
                "Display program information, version number and copyright\nAbout",
                ":/toolbar/about.svg"},
    CommandText{ID_LOOK_2000, "Windows &2000", "Activate the Windows 2000 look\nWindows 2000",
                nullptr},
    CommandText{ID_LOOK_OFFICE_XP, "Office &XP", "Activate the Office XP look\nOffice XP", nullptr},
    CommandText{ID_LOOK_WINDOWS_XP, "&Windows XP", "Activate the Windows XP look\nWindows XP",
                nullptr},
    CommandText{ID_LOOK_OFFICE_2003, "Office 200&3", "Activate the Office 2003 look\nOffice 2003",
                nullptr},
    CommandText{ID_LOOK_VS_2005, "Visual Studio 200&5",
                "Activate the Visual Studio 2005 look\nVisual Studio 2005", nullptr},
    CommandText{ID_LOOK_VS_2008, "Visual Studio 200&8",
                "Activate the Visual Studio 2008 look\nVisual Studio 2008", nullptr},
    CommandText{ID_LOOK_OFFICE_2007_BLUE, "&Blue Style",
                "Activate the Office 2007 look, blue\nBlue Style", nullptr},
    CommandText{ID_LOOK_OFFICE_2007_BLACK, "B&lack Style",
                "Activate the Office 2007 look, black\nBlack Style", nullptr},
    CommandText{ID_LOOK_OFFICE_2007_SILVER, "&Silver Style",
                "Activate the Office 2007 look, silver\nSilver Style", nullptr},
    CommandText{ID_LOOK_OFFICE_2007_AQUA, "&Aqua Style",
                "Activate the Office 2007 look, aqua\nAqua Style", nullptr},
    CommandText{ID_LOOK_WINDOWS_7, "Windows &7", "Activate the Windows 7 look\nWindows 7", nullptr},
};

}  // namespace

// A view of the static array, not a copy: the caller owns nothing and may keep the span.
std::span<const CommandText> AllCommands() {
    return kCommands;
}

// Null is a normal answer, for an id without an entry as well as for an unknown number, so callers
// test it before use. ParseUserToolbars uses that null to reject saved commands.
const CommandText* FindCommand(int id) {
    // A linear search; if an id stood in the table twice, the first entry would win.
    auto it = std::find_if(kCommands.begin(), kCommands.end(),
                           [id](const CommandText& c) { return c.m_id == id; });
    // The iterator is turned into a plain pointer into the array, which the caller must not
    // delete.
    return it == kCommands.end() ? nullptr : &*it;
}

// Takes field 0 of the prompt split at '\n': "Insert Clipboard contents\nPaste" gives "Insert
// Clipboard contents". A prompt without a line break would come back whole.
QString StatusPrompt(const CommandText& command) {
    // Each byte becomes one character, so the table's texts must stay within Latin-1.
    return QString::fromLatin1(command.m_prompt).section(QLatin1Char('\n'), 0, 0);
}

// Takes field 1 of the same split: "Insert Clipboard contents\nPaste" gives "Paste". Without a
// line break the result would be empty, not the whole prompt.
QString Tooltip(const CommandText& command) {
    return QString::fromLatin1(command.m_prompt).section(QLatin1Char('\n'), 1, 1);
}

}  // namespace sondar::gui
