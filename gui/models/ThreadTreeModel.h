#pragma once
// The thread tree of a log: processes and their threads for a kernel log, JAS
// users for a JAS log. Nodes are built once per load into one vector; labels
// are made when the view asks.

#include <QAbstractItemModel>

#include <cstdint>
#include <vector>

namespace sondar {
class CLogModel;
class CProcess;
class CThread;
class CJASUser;
}  // namespace sondar

namespace sondar::gui {

class CThreadTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class Kind { Process, Thread, User };
    struct Node {
        Kind m_kind;
        const void* m_object;  // the CProcess, CThread or CJASUser
        int m_parent;          // index in the node vector, -1 at the root
        int m_row;             // position under its parent
        std::vector<int> m_children;
    };

    explicit CThreadTreeModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}

    // Rebuilds every node from the model (none for null), without a selection.
    void Build(const CLogModel* model);

    const Node* NodeAt(const QModelIndex& index) const;
    QModelIndex IndexOf(const void* object) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QString Label(const Node& node) const;

    const CLogModel* m_model = nullptr;
    std::vector<Node> m_nodes;
    std::vector<int> m_roots;
};

// "12.250000": a process' or thread's run, 0 when its start is not known.
QString DurationText(std::uint64_t start, std::uint64_t end);

}  // namespace sondar::gui
