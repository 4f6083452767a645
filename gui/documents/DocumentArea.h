#pragma once
// The frame's tabbed document area: a splitter of tab groups, each tab a
// document window with a close button. With no document it shows the
// empty workspace background.

#include <QSplitter>

class QTabWidget;

namespace sondar::gui {

class CDocumentArea final : public QSplitter {
    Q_OBJECT
public:
    explicit CDocumentArea(QWidget* parent = nullptr);

    int GroupCount() const { return count(); }
    QTabWidget* Group(int index) const;
    int DocumentCount() const;
    QList<QWidget*> Documents() const;

    // Adds the window as the active tab of the active group. The tab reads
    // `title`, cut in the middle when it is long; its tool tip reads
    // `toolTip` (the title when empty).
    void AddDocument(QWidget* window, const QString& title, const QString& toolTip = {});
    // Takes the window's tab away; the window itself is the caller's.
    void RemoveDocument(QWidget* window);
    void SetTitle(QWidget* window, const QString& title, const QString& toolTip = {});
    QWidget* CurrentDocument() const;
    // Asks the owner of the active document, and only it, to close it.
    void CloseCurrent();
    void Activate(QWidget* window);

    // Whether the active tab can move into a new group above or below the
    // others (Qt::Vertical stacking) or beside them (Qt::Horizontal): the
    // active group must keep a tab, and all groups lie in one direction.
    bool CanAddGroup(Qt::Orientation stacking) const;
    // Moves the active tab into a new group after the active one.
    bool NewGroup(Qt::Orientation stacking);

signals:
    void CurrentChanged(QWidget* window);
    // Groups or tabs changed: what "New ... Tab Group" may do has too.
    void LayoutChanged();
    void CloseRequested(QWidget* window);

private:
    QTabWidget* AddGroup();
    void AddDocumentList(QTabWidget& group);
    QTabWidget* GroupOf(QWidget* window) const;

    QTabWidget* m_active = nullptr;
};

}  // namespace sondar::gui
