#pragma once
// The construction every analysis pane shares: a read-only header field
// naming what is shown (none on Timing Gaps), and under it the content view,
// a list or (Cache Details) a tree. Each pane adds its records and fill rule.

#include "panes/Pane.h"

#include <QStringList>

#include <vector>

class QLineEdit;
class QTreeView;

namespace sondar::gui {

class CColumnsModel;

struct ResultPaneLayout {
    int m_paneId;
    const char* m_caption;
    const char* m_objectName;
    bool m_hasHeader;
    bool m_isTree;
    std::vector<std::pair<const char*, int>> m_columns;  // title, width in pixels
};

class CResultPane : public CPane {
    Q_OBJECT
public:
    CResultPane(const ResultPaneLayout& layout, const QFont& headerFont, QWidget* parent);

    // Removes every row; the header field is left as it is.
    virtual void Clear();
    void SetHeaderText(const QString& text);
    QString HeaderText() const;
    bool HasHeader() const { return m_header != nullptr; }

    QTreeView* Content() const { return m_content; }

private:
    QLineEdit* m_header = nullptr;
    QTreeView* m_content = nullptr;
    CColumnsModel* m_model = nullptr;
};

}  // namespace sondar::gui
