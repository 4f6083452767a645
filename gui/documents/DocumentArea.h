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

private:
    QTabWidget* AddGroup();
};

}  // namespace sondar::gui
