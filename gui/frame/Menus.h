#pragma once
// The frame's menu bar. With no document it is menu 128; a log document
// adds "Session" after "&File" and "&Window" before "&Help" (menu 130);
// a cache browser "Cache" in place of "Session" (menu 334).

#include <QObject>
#include <QStringList>

#include <functional>

class QMainWindow;
class QMenu;
class QAction;

namespace sondar::gui {

class CActions;

enum class DocumentKind { None, Log, Cache, Comparison };

class CMenus final : public QObject {
    Q_OBJECT
public:
    // `fillDocking` fills the "Toolbars and Docking Windows" menu each time it opens.
    CMenus(QMainWindow& frame, CActions& actions, std::function<void(QMenu&)> fillDocking);

    void SetDocumentKind(DocumentKind kind);
    // The most recent first; the menu numbers them from 1.
    void SetRecentFiles(const QStringList& files);
    QMenu* DockingMenu() const { return m_docking; }

signals:
    void RecentFileChosen(const QString& path);

private:
    QMenu* m_file;
    QMenu* m_session;
    QMenu* m_cache;
    QMenu* m_window;
    QMenu* m_docking;
    QAction* m_recentStart;  // the separator the recent files follow
    QList<QAction*> m_recent;
};

}  // namespace sondar::gui
