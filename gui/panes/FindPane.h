#pragma once
// The search over the active document's messages: a Find button, the search
// field (Enter searches, Ctrl+V appends the clipboard's text) and the hits.

#include "panes/Pane.h"

#include <cstdint>

class QLabel;
class QLineEdit;
class QTreeView;
class QToolBar;

namespace sondar::gui {

class CFindModel;
class CMatchDelegate;

class CFindPane final : public CPane {
    Q_OBJECT
public:
    explicit CFindPane(QWidget* parent);

    QLineEdit* Field() const { return m_field; }
    QTreeView* Results() const { return m_results; }
    QAction* FindAction() const { return m_find; }
    CFindModel& Hits() const { return *m_model; }
    // Columns for a log of `format` (a JAS log's hits name their user and
    // have no thread); hits on show keep the columns of their own log.
    void AdaptColumns(std::uint32_t format);
    // The text the hits on show were found by: marked in their messages.
    void SetMatch(const QString& text);
    // "3 hits" under the field; empty while no search has listed anything.
    QString CountText() const;
    // Ctrl+F anywhere in the program: the pane comes up with its field focused.
    QAction* FocusAction() const { return m_focus; }
    void FocusField();

signals:
    // The user asked for a search of the active document.
    void FindRequested(const QString& text);
    // A hit was double-clicked.
    void HitActivated(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolBar* m_toolbar;
    QAction* m_find;
    QLineEdit* m_field;
    QLabel* m_count;
    QTreeView* m_results;
    CFindModel* m_model;
    CMatchDelegate* m_match;
    QAction* m_focus;
};

}  // namespace sondar::gui
