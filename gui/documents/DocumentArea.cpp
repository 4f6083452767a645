#include "documents/DocumentArea.h"

#include <QTabBar>
#include <QTabWidget>

namespace sondar::gui {

CDocumentArea::CDocumentArea(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("DocumentArea"));
    setChildrenCollapsible(false);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
    AddGroup();
}

QTabWidget* CDocumentArea::Group(int index) const {
    return qobject_cast<QTabWidget*>(widget(index));
}

int CDocumentArea::DocumentCount() const {
    int documents = 0;
    for (int i = 0; i < count(); ++i)
        documents += Group(i)->count();
    return documents;
}

QTabWidget* CDocumentArea::AddGroup() {
    auto* group = new QTabWidget(this);
    group->setTabsClosable(true);
    group->setMovable(true);
    group->setDocumentMode(true);
    group->setAutoFillBackground(true);
    group->setBackgroundRole(QPalette::Dark);
    addWidget(group);
    return group;
}

}  // namespace sondar::gui
