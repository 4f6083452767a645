#pragma once
// The construction every analysis pane shares: a read-only header field
// naming what is shown (none on Timing Gaps), and under it the content view,
// a list or (Cache Details) a tree. Each pane adds its records and fill rule.

#include "models/ResultModel.h"
#include "panes/Pane.h"

#include <QStringList>

#include <optional>
#include <vector>

class QAbstractItemModel;
class QLineEdit;
class QTreeView;

namespace sondar {
struct CLogDetail;
}

namespace sondar::gui {

class CColumnsModel;

struct ResultPaneColumn {
    const char* m_title;
    int m_width;  // in pixels
    CResultModel::Key m_key = CResultModel::Key::Text;
};

struct ResultPaneLayout {
    int m_paneId;
    const char* m_caption;
    const char* m_objectName;
    bool m_hasHeader;
    bool m_isTree;
    std::vector<ResultPaneColumn> m_columns;
    bool m_goesToEntry = false;  // a double-click on a row goes to its entry
};

class CResultPane : public CPane {
    Q_OBJECT
public:
    // `content` is the pane's own model (taken over); without one a list gets
    // stored rows from the layout's columns and the tree an empty model.
    CResultPane(const ResultPaneLayout& layout, const QFont& headerFont, QWidget* parent,
                QAbstractItemModel* content = nullptr);

    // Removes every row; the header field is left as it is.
    virtual void Clear();
    void SetHeaderText(const QString& text);
    QString HeaderText() const;
    bool HasHeader() const { return m_header != nullptr; }

    QTreeView* Content() const { return m_content; }

    // Before the node shown is filled again with grown rows: notes the current
    // row by what it stands for (its entry, else its first column's texts from
    // the top), the expanded rows of a tree and the scroll.
    void KeepPlace();
    // After: the row noted is current again wherever the sort put it, the
    // rows noted open again, the scroll as it was. The sort holds by itself.
    void RestorePlace();
    // The rows of a list pane; null for the tree.
    CResultModel* Rows() const { return m_rows; }

signals:
    // A double-click asked for this entry; the owning document shows it.
    void GoToEntry(const sondar::CLogDetail& entry);

protected:
    // After every fill of a list: the rows take the order the header marks.
    void Filled();
    // The entry a double-clicked row leads to, or null (rows of stored texts lead nowhere).
    virtual const CLogDetail* EntryOfRow(const QModelIndex& index) const;

private:
    void Activated(const QModelIndex& index);
    // What a row stands for: its entry, or its first column's texts from the top.
    struct RowKey {
        const CLogDetail* entry = nullptr;
        QStringList path;
    };
    RowKey KeyOf(const QModelIndex& index) const;
    QModelIndex Find(const RowKey& key) const;
    struct Place {
        RowKey current;
        bool hasCurrent = false;
        std::vector<QStringList> open;
        int vertical = 0;
        int horizontal = 0;
    };

    QLineEdit* m_header = nullptr;
    QTreeView* m_content = nullptr;
    CColumnsModel* m_treeModel = nullptr;
    CResultModel* m_rows = nullptr;
    std::vector<int> m_widths;  // the columns' first widths, the least a fit gives them
    bool m_goesToEntry = false;
    bool m_isTree = false;
    std::optional<Place> m_place;
};

}  // namespace sondar::gui
