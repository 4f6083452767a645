/*
 * Builds the menu bar once from the shared actions and afterwards changes just two things: which
 * menus show for the active document, and the recent files under "File". Hiding a menu keeps its
 * place in the bar, so nothing is rebuilt when documents change. A chosen recent file is reported
 * by the RecentFileChosen signal.
 */
#include "frame/Menus.h"

#include "app/Commands.h"
#include "frame/Actions.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace sondar::gui {

CMenus::CMenus(QMainWindow& frame, CActions& actions, std::function<void(QMenu&)> fillDocking)
    : QObject(&frame) {
    QMenuBar* bar = frame.menuBar();
    // Menus and toolbars share one action per command, so disabling it greys out both.
    auto add = [&actions](QMenu* menu, std::initializer_list<int> ids) {
        for (int id : ids)
            menu->addAction(actions.Get(id));
    };

    m_file = bar->addMenu(QStringLiteral("&File"));
    add(m_file, {ID_FILE_OPEN, ID_FILE_CLOSE});
    // Recent files go between this separator and the next; both stay in place while the entries
    // change.
    m_recentStart = m_file->addSeparator();
    m_file->addSeparator();
    add(m_file, {ID_APP_EXIT});

    m_session = bar->addMenu(QStringLiteral("Session"));
    add(m_session, {ID_ANALYZE, ID_FOLLOW, ID_CLEAR_DEBUG_FILE, ID_OPEN_AS_TEXT, ID_COMPARE_WITH});
    m_cache = bar->addMenu(QStringLiteral("Cache"));
    add(m_cache, {ID_DEFINE_STRUCTURE, ID_REFRESH_DATA});

    QMenu* tools = bar->addMenu(QStringLiteral("Tools"));
    add(tools, {ID_GLOBAL_TABLES, ID_CONVERT_DATES, ID_JDE_SETTINGS, ID_OPTIONS});

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    m_docking = view->addMenu(QStringLiteral("&Toolbars and Docking Windows"));
    m_docking->menuAction()->setProperty("commandId", int(ID_VIEW_TOOLBARS));
    connect(m_docking, &QMenu::aboutToShow, this, [this, fillDocking] {
        // Deletes the actions this menu owns, such as "Reset Layout"; the toggle actions belong to
        // their bars and panes and are merely removed.
        m_docking->clear();
        fillDocking(*m_docking);
    });
    // Filled once now so the menu is never empty, also before it first opens.
    fillDocking(*m_docking);
    add(view, {ID_VIEW_STATUS_BAR});
    QMenu* looks = view->addMenu(QStringLiteral("&Application Look"));
    add(looks, {ID_LOOK_2000, ID_LOOK_OFFICE_XP, ID_LOOK_WINDOWS_XP, ID_LOOK_OFFICE_2003,
                ID_LOOK_VS_2005, ID_LOOK_VS_2008});
    QMenu* office2007 = looks->addMenu(QStringLiteral("Office 200&7"));
    add(office2007, {ID_LOOK_OFFICE_2007_BLUE, ID_LOOK_OFFICE_2007_BLACK,
                     ID_LOOK_OFFICE_2007_SILVER, ID_LOOK_OFFICE_2007_AQUA});

    m_window = bar->addMenu(QStringLiteral("&Window"));
    add(m_window, {ID_WINDOW_MANAGER, ID_NEW_HORZ_TAB_GROUP, ID_NEW_VERT_TAB_GROUP, ID_CLOSE_ALL});

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    add(help, {ID_APP_ABOUT});

    SetRecentFiles({});
    SetDocumentKind(DocumentKind::None);
}

void CMenus::SetDocumentKind(DocumentKind kind) {
    // A comparison matches neither of the first two tests, so it gets the "Window" menu alone.
    m_session->menuAction()->setVisible(kind == DocumentKind::Log);
    m_cache->menuAction()->setVisible(kind == DocumentKind::Cache);
    m_window->menuAction()->setVisible(kind != DocumentKind::None);
}

void CMenus::SetRecentFiles(const QStringList& files) {
    for (QAction* action : m_recent) {
        m_file->removeAction(action);
        delete action;
    }
    m_recent.clear();
    // With the old entries gone, the item after m_recentStart is the second separator. In Open,
    // Close, separator, separator, Exit that is index 3, and the new entries are inserted before
    // it.
    QAction* before = m_file->actions().at(m_file->actions().indexOf(m_recentStart) + 1);
    if (files.isEmpty()) {
        auto* placeholder = new QAction(QStringLiteral("Recent File"), m_file);
        placeholder->setProperty("commandId", int(ID_FILE_MRU_FIRST));
        placeholder->setEnabled(false);
        m_recent.append(placeholder);
    }
    for (int i = 0; i < files.size() && i < kRecentFileCount; ++i) {
        const QString path = files[i];
        // Ampersands are doubled so that they show as text: "a&b.log" in first place becomes "&1
        // a&&b.log", with 1 as its access key. The path is filled in last, so a "%1" within it is
        // not taken for a placeholder.
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QString(path).replace(
                                       QLatin1Char('&'), QStringLiteral("&&"))),
                                   m_file);
        action->setProperty("commandId", int(ID_FILE_MRU_FIRST) + i);
        action->setStatusTip(QStringLiteral("Open this document"));
        // The path is captured by value, since the loop's variable is gone by the time the entry
        // is chosen.
        connect(action, &QAction::triggered, this, [this, path] { emit RecentFileChosen(path); });
        m_recent.append(action);
    }
    m_file->insertActions(before, m_recent);
}

}  // namespace sondar::gui
