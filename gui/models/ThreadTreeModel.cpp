/*
 * Shows a log's processes with their threads, or its JAS users, as a one-column tree. m_nodes
 * holds the nodes in the order they were added, and a node's position there is its index's
 * internalId; m_roots and m_children list such positions in row order, while m_row and m_parent
 * lead back. Build fills all this from a model in one reset, and Grow later adds what a followed
 * log gained. Between resets nodes are only appended, so positions held by a view stay good.
 * m_model is held because the nodes point into it.
 */
#include "models/ThreadTreeModel.h"

#include "load/FollowLog.h"
#include "model/LogModel.h"
#include "resources/ImageStrips.h"
#include "text/Cp1252.h"

#include <algorithm>
#include <utility>

namespace sondar::gui {

namespace {

constexpr int kThreadImage = 8;
constexpr int kProcessImage = 9;
constexpr int kUserImage = 13;
constexpr int kSystemLevelImage = 14;

}  // namespace

QString DurationText(std::uint64_t start, std::uint64_t end) {
    // A start of 0 counts as no time and gives 0.000000; 1,500,000 microseconds give 1.500000. The
    // width is a minimum, so 12.5 seconds take nine characters.
    const float seconds = start == 0 ? 0.0f : float(ElapsedMicros(start, end)) / 1000000.0f;
    return QString::asprintf("%08f", double(seconds));
}

void CThreadTreeModel::Build(std::shared_ptr<const CLogModel> model) {
    beginResetModel();
    m_nodes.clear();
    m_roots.clear();
    // The old model goes once no view can ask for its nodes any more.
    const std::shared_ptr<const CLogModel> old = std::exchange(m_model, std::move(model));
    // Format 0 gives the two-level tree, any other format a flat list of users.
    if (m_model && m_model->m_format == 0) {
        for (const auto& process : m_model->m_processes) {
            const int p = int(m_nodes.size());
            m_nodes.push_back({process.get(), -1, int(m_roots.size()), {}});
            m_roots.push_back(p);
            for (const auto& thread : process->m_threads) {
                const int t = int(m_nodes.size());
                // Nodes refer to one another by position rather than address, because push_back
                // may move the whole vector.
                m_nodes.push_back({thread.get(), p, int(m_nodes[p].m_children.size()), {}});
                m_nodes[p].m_children.push_back(t);
            }
        }
    } else if (m_model) {
        // Grow searches the roots by m_name, so this order has to be that of the names.
        for (const auto& [name, user] : m_model->m_jasUsers) {
            m_roots.push_back(int(m_nodes.size()));
            m_nodes.push_back({user.get(), -1, int(m_roots.size()) - 1, {}});
        }
    }
    endResetModel();
}

int CThreadTreeModel::NodeOf(const TreeItem& item) const {
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].m_item == item) return int(i);
    return -1;
}

void CThreadTreeModel::AddThreads(int p, const CProcess& process) {
    // New threads have to come at the end of m_threads, as the count already shown marks where
    // they start: 2 shown of 5 announces rows 2 to 4.
    const std::size_t shown = m_nodes[p].m_children.size();
    if (process.m_threads.size() <= shown) return;
    beginInsertRows(createIndex(m_nodes[p].m_row, 0, quintptr(p)), int(shown),
                    int(process.m_threads.size()) - 1);
    for (std::size_t i = shown; i < process.m_threads.size(); ++i) {
        const int t = int(m_nodes.size());
        m_nodes.push_back({process.m_threads[i].get(), p, int(i), {}});
        m_nodes[p].m_children.push_back(t);
    }
    endInsertRows();
}

void CThreadTreeModel::Changed(int node) {
    // NodeOf gives -1 for an item that has no node, so its result can be passed straight in.
    if (node < 0) return;
    const QModelIndex at = createIndex(m_nodes[node].m_row, 0, quintptr(node));
    emit dataChanged(at, at, {Qt::DisplayRole});
}

void CThreadTreeModel::Grow(const FollowGrowth& growth) {
    if (!m_model) return;
    if (m_model->m_format == 0) {
        for (const CProcess* process : growth.processes) {
            // A process without a node yet is passed over here; it comes in with the new roots
            // below.
            if (const int p = NodeOf(process); p >= 0) {
                AddThreads(p, *process);
                Changed(p);
            }
        }
        const auto& processes = m_model->m_processes;
        if (processes.size() > m_roots.size()) {
            // New processes go in bare and get their threads after endInsertRows, since one
            // announcement covers the rows of a single parent.
            beginInsertRows({}, int(m_roots.size()), int(processes.size()) - 1);
            for (std::size_t i = m_roots.size(); i < processes.size(); ++i) {
                m_roots.push_back(int(m_nodes.size()));
                m_nodes.push_back({processes[i].get(), -1, int(i), {}});
            }
            endInsertRows();
            // m_roots follows m_processes one for one, so i serves both; AddThreads returns at
            // once for a process with nothing new.
            for (std::size_t i = growth.processesBefore; i < processes.size(); ++i)
                AddThreads(m_roots[i], *processes[i]);
        }
        // Last, so that threads added above already have a node to be found.
        for (const CThread* thread : growth.threads)
            Changed(NodeOf(thread));
        return;
    }
    // JAS users are in name order: each new one goes in at its place.
    for (std::size_t i = growth.usersBefore; i < m_model->m_usersByNumber.size(); ++i) {
        const CJASUser* user = m_model->m_usersByNumber[i];
        // Finds the first root whose name is not less than the new one: for B among A, C, D that
        // is C, so B gets row 1.
        const auto at = std::lower_bound(
            m_roots.begin(), m_roots.end(), user, [this](int node, const CJASUser* u) {
                return m_nodes[node].As<CJASUser>()->m_name < u->m_name;
            });
        const int row = int(at - m_roots.begin());
        beginInsertRows({}, row, row);
        m_roots.insert(at, int(m_nodes.size()));
        m_nodes.push_back({user, -1, row, {}});
        // The roots behind the new one moved down a row: C goes from 1 to 2, D from 2 to 3.
        // Without this their indexes would carry stale rows.
        for (std::size_t r = std::size_t(row) + 1; r < m_roots.size(); ++r)
            m_nodes[m_roots[r]].m_row = int(r);
        endInsertRows();
    }
}

const CThreadTreeModel::Node* CThreadTreeModel::NodeAt(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() >= m_nodes.size()) return nullptr;
    return &m_nodes[index.internalId()];
}

QModelIndex CThreadTreeModel::IndexOf(const TreeItem& item) const {
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].m_item == item) return createIndex(m_nodes[i].m_row, 0, quintptr(i));
    return {};
}

QModelIndex CThreadTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    const std::vector<int>& rows = parent.isValid() ? NodeAt(parent)->m_children : m_roots;
    if (row >= int(rows.size())) return {};
    return createIndex(row, 0, quintptr(rows[row]));
}

QModelIndex CThreadTreeModel::parent(const QModelIndex& child) const {
    const Node* node = NodeAt(child);
    if (!node || node->m_parent < 0) return {};
    return createIndex(m_nodes[node->m_parent].m_row, 0, quintptr(node->m_parent));
}

int CThreadTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    return parent.isValid() ? int(NodeAt(parent)->m_children.size()) : int(m_roots.size());
}

int CThreadTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool CThreadTreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QString CThreadTreeModel::Label(const Node& node) const {
    if (const CProcess* process = node.As<CProcess>()) {
        const QString duration = DurationText(process->m_start, process->m_end);
        // A string comparison: an empty name and a single blank both fail it, and the label then
        // leaves the name out.
        if (m_model->m_processName > " ")
            return QStringLiteral("Process - %1 - %2 (%3)")
                .arg(process->m_pid)
                .arg(QString::fromStdString(m_model->m_processName), duration);
        return QStringLiteral("Process - %1 (%2)").arg(process->m_pid).arg(duration);
    }
    if (const CThread* thread = node.As<CThread>())
        return QStringLiteral("Thread - %1 (%2)")
            .arg(thread->m_tid)
            .arg(DurationText(thread->m_start, thread->m_end));
    if (const CJASUser* user = node.As<CJASUser>())
        return QString::fromStdString(ToUtf8(user->m_name));
    return {};
}

QVariant CThreadTreeModel::data(const QModelIndex& index, int role) const {
    const Node* node = NodeAt(index);
    if (!node) return {};
    if (role == Qt::DisplayRole) return Label(*node);
    if (role == Qt::DecorationRole) {
        if (node->As<CProcess>()) return StripImage(Strip::Entries, kProcessImage);
        if (node->As<CThread>()) return StripImage(Strip::Entries, kThreadImage);
        if (const CJASUser* user = node->As<CJASUser>())
            return StripImage(Strip::Entries,
                              user->m_name == "SYSTEM LEVEL" ? kSystemLevelImage : kUserImage);
    }
    return {};
}

}  // namespace sondar::gui
