/*
 * Keeps document windows in tab groups that lie side by side or stacked in a splitter. m_active is
 * the group that takes new documents; it follows tab changes, keyboard focus and the calls made
 * here, and CurrentChanged tells the owner. There is at least one group at any time: the
 * constructor adds it and RemoveDocument() spares the last. Closing is a request to the owner, who
 * takes the window out with RemoveDocument().
 */
#include "documents/DocumentArea.h"

#include "views/ViewSetup.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace sondar::gui {

CDocumentArea::CDocumentArea(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("DocumentArea"));
    setChildrenCollapsible(false);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
    m_active = AddGroup();
}

QTabWidget* CDocumentArea::Group(int index) const {
    return qobject_cast<QTabWidget*>(widget(index));
}

int CDocumentArea::DocumentCount() const {
    return int(Documents().size());
}

// Group by group in splitter order, and within a group in tab order, so the order changes when the
// user drags a tab.
QList<QWidget*> CDocumentArea::Documents() const {
    QList<QWidget*> windows;
    for (int g = 0; g < count(); ++g)
        for (int i = 0; i < Group(g)->count(); ++i)
            windows.append(Group(g)->widget(i));
    return windows;
}

// Puts the new group at the end and does not make it active; both are left to the caller.
QTabWidget* CDocumentArea::AddGroup() {
    auto* group = new QTabWidget(this);
    group->setTabsClosable(true);
    group->setMovable(true);
    // A long title keeps its start (the file name) and its end (the thread) in view.
    group->setElideMode(Qt::ElideMiddle);
    group->setAutoFillBackground(true);
    group->setBackgroundRole(QPalette::Dark);
    // A dark background would give the tabs light text; they sit on window colour.
    group->tabBar()->setForegroundRole(QPalette::WindowText);
    connect(group, &QTabWidget::currentChanged, this, [this, group] {
        if (group->count() == 0) return;  // an emptied group hands over to another
        m_active = group;
        emit CurrentChanged(CurrentDocument());
    });
    // Clicking into a group's window makes that group the active one.
    connect(qApp, &QApplication::focusChanged, group, [this, group](QWidget*, QWidget* now) {
        if (now && group->currentWidget() && group->currentWidget()->isAncestorOf(now) &&
            m_active != group) {
            m_active = group;
            emit CurrentChanged(CurrentDocument());
            emit LayoutChanged();
        }
    });
    AddDocumentList(*group);
    // A tab index means something only within its group, so the window itself is passed on.
    connect(group, &QTabWidget::tabCloseRequested, this,
            [this, group](int index) { emit CloseRequested(group->widget(index)); });
    addWidget(group);
    return group;
}

// The menu at the right edge of a group's tabs: its documents, the shown one checked.
void CDocumentArea::AddDocumentList(QTabWidget& group) {
    QToolButton* button =
        MenuButton(group, QStringLiteral("DocumentList"), QStringLiteral("Documents"));
    // On window colour like the tabs, not on the area's dark background.
    button->setAutoFillBackground(true);
    button->setBackgroundRole(QPalette::Window);
    QMenu* menu = button->menu();
    // Filled anew each time it opens, so the entries need no upkeep when tabs are moved, closed or
    // renamed.
    connect(menu, &QMenu::aboutToShow, this, [this, &group, menu] {
        menu->clear();
        for (int i = 0; i < group.count(); ++i) {
            // The whole title: two logs of one name in two folders stay apart.
            QAction* item = menu->addAction(group.tabToolTip(i));
            item->setCheckable(true);
            item->setChecked(i == group.currentIndex());
            // The guarded pointer turns null if the document is deleted before its entry is
            // chosen.
            connect(item, &QAction::triggered, this,
                    [this, window = QPointer<QWidget>(group.widget(i))] {
                        if (window) Activate(window);
                    });
        }
    });
    group.setCornerWidget(button, Qt::TopRightCorner);
}

// With one group the direction is still free, as NewGroup() sets it. With two groups side by side,
// Qt::Vertical is refused.
bool CDocumentArea::CanAddGroup(Qt::Orientation stacking) const {
    return m_active && m_active->count() > 1 && (count() == 1 || orientation() == stacking);
}

bool CDocumentArea::NewGroup(Qt::Orientation stacking) {
    if (!CanAddGroup(stacking)) return false;
    QTabWidget* from = m_active;
    QWidget* window = from->currentWidget();
    // Read before the tab is removed, since its texts go with it.
    const QString title = from->tabText(from->currentIndex());
    const QString toolTip = from->tabToolTip(from->currentIndex());
    setOrientation(stacking);
    QTabWidget* group = AddGroup();
    // The splitter already holds the group at its end, and inserting it again moves it: with
    // groups A, B, C and A active, it goes from index 3 to 1.
    insertWidget(indexOf(from) + 1, group);
    from->removeTab(from->currentIndex());
    // Set after removeTab(), which makes another tab of the old group current; that group's signal
    // would take m_active back.
    m_active = group;
    group->setCurrentIndex(group->addTab(window, title));
    group->setTabToolTip(0, toolTip);
    QList<int> sizes(count(), 1);
    setSizes(sizes);  // share the space evenly
    emit CurrentChanged(window);
    emit LayoutChanged();
    return true;
}

QTabWidget* CDocumentArea::GroupOf(QWidget* window) const {
    for (int g = 0; g < count(); ++g)
        if (Group(g)->indexOf(window) >= 0) return Group(g);
    return nullptr;
}

void CDocumentArea::AddDocument(QWidget* window, const QString& title, const QString& toolTip) {
    m_active->setCurrentIndex(m_active->addTab(window, title));
    // The tool tip is also the entry's text in the document list, hence the title when there is
    // none.
    m_active->setTabToolTip(m_active->currentIndex(), toolTip.isEmpty() ? title : toolTip);
    emit CurrentChanged(CurrentDocument());
    emit LayoutChanged();
}

void CDocumentArea::RemoveDocument(QWidget* window) {
    QTabWidget* group = GroupOf(window);
    if (!group) return;
    group->removeTab(group->indexOf(window));
    // removeTab() leaves the window a child of the group's page stack, and it would be deleted
    // along with an emptied group.
    window->setParent(nullptr);
    // An emptied group goes, unless it is the last one.
    if (group->count() == 0 && count() > 1) {
        // Chosen while the group is still in the splitter, because taking it out shifts the
        // indexes: the first group hands over to the second, any other to the first.
        if (m_active == group) m_active = Group(indexOf(group) == 0 ? 1 : 0);
        group->setParent(nullptr);
        // Deleted later, as this call may have come from the group's own close signal.
        group->deleteLater();
    }
    emit CurrentChanged(CurrentDocument());
    emit LayoutChanged();
}

void CDocumentArea::SetTitle(QWidget* window, const QString& title, const QString& toolTip) {
    if (QTabWidget* group = GroupOf(window)) {
        group->setTabText(group->indexOf(window), title);
        group->setTabToolTip(group->indexOf(window), toolTip.isEmpty() ? title : toolTip);
    }
}

// When the active group is empty, the first group that shows a document stands in. Null means
// there are no documents, and listeners of CurrentChanged get that null as well.
QWidget* CDocumentArea::CurrentDocument() const {
    if (m_active && m_active->currentWidget()) return m_active->currentWidget();
    for (int g = 0; g < count(); ++g)
        if (Group(g)->currentWidget()) return Group(g)->currentWidget();
    return nullptr;
}

void CDocumentArea::CloseCurrent() {
    if (QWidget* window = CurrentDocument()) emit CloseRequested(window);
}

void CDocumentArea::Activate(QWidget* window) {
    if (QTabWidget* group = GroupOf(window)) {
        if (m_active == group && group->currentWidget() == window) return;  // already in front
        m_active = group;
        group->setCurrentWidget(window);
        // If the group was already showing the window, setCurrentWidget() sends no signal, so it
        // is sent here.
        emit CurrentChanged(window);
    }
}

}  // namespace sondar::gui
