#pragma once
// The thread tree of a log: processes and their threads for a kernel log, JAS
// users for a JAS log. Nodes are built once per load into one vector; labels
// are made when the view asks. The tree holds the model its nodes point into.

#include <QAbstractItemModel>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace sondar {
struct FollowGrowth;
class CLogModel;
class CProcess;
class CThread;
class CJASUser;
}  // namespace sondar

namespace sondar::gui {

// What a node of the thread tree stands for: a process, a thread or a JAS
// user of the model the tree shows.
using TreeItem = std::variant<const CProcess*, const CThread*, const CJASUser*>;

// The item's object when it is a T, else null.
template <class T>
const T* ItemAs(const TreeItem& item) {
    const T* const* object = std::get_if<const T*>(&item);
    return object ? *object : nullptr;
}

class CThreadTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    struct Node {
        TreeItem m_item;
        int m_parent;  // index in the node vector, -1 at the root
        int m_row;     // position under its parent
        std::vector<int> m_children;

        template <class T>
        const T* As() const {
            return ItemAs<T>(m_item);
        }
    };

    explicit CThreadTreeModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}

    // Rebuilds every node from the model (none for null), without a selection.
    void Build(std::shared_ptr<const CLogModel> model);
    // Adds the nodes of the processes, threads and users the model gained,
    // as inserted rows, and has the nodes that got entries drawn again.
    // The growth is of the model the tree shows.
    void Grow(const FollowGrowth& growth);
    // The model the nodes point into; null before the first build.
    const std::shared_ptr<const CLogModel>& Model() const { return m_model; }

    const Node* NodeAt(const QModelIndex& index) const;
    // The node of a process, thread or user of the model; invalid when it has none.
    QModelIndex IndexOf(const TreeItem& item) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QString Label(const Node& node) const;
    // The node of a process, thread or user, or -1.
    int NodeOf(const TreeItem& item) const;
    void AddThreads(int processNode, const CProcess& process);
    void Changed(int node);

    std::shared_ptr<const CLogModel> m_model;
    std::vector<Node> m_nodes;
    std::vector<int> m_roots;
};

// "12.250000": a process' or thread's run, 0 when its start is not known.
QString DurationText(std::uint64_t start, std::uint64_t end);

}  // namespace sondar::gui
