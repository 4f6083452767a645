#pragma once
// The search over the active document's messages: a Find button, the search
// field (Enter searches, Ctrl+V appends the clipboard's text) and the hits.

#include "panes/Pane.h"

class QLineEdit;
class QTreeView;
class QToolBar;

namespace sondar::gui {

class CColumnsModel;

class CFindPane final : public CPane {
    Q_OBJECT
public:
    explicit CFindPane(QWidget* parent);

    QLineEdit* Field() const { return m_field; }
    QTreeView* Results() const { return m_results; }
    QAction* FindAction() const { return m_find; }

signals:
    // The user asked for a search of the active document.
    void FindRequested(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolBar* m_toolbar;
    QAction* m_find;
    QLineEdit* m_field;
    QTreeView* m_results;
    CColumnsModel* m_model;
};

}  // namespace sondar::gui
