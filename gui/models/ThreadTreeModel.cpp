#include "models/ThreadTreeModel.h"

#include "model/LogModel.h"
#include "resources/ImageStrips.h"
#include "text/Cp1252.h"

#include <utility>

namespace sondar::gui {

namespace {

constexpr int kThreadImage = 8;
constexpr int kProcessImage = 9;
constexpr int kUserImage = 13;
constexpr int kSystemLevelImage = 14;

}  // namespace

QString DurationText(std::uint64_t start, std::uint64_t end) {
    const float seconds = start == 0 ? 0.0f : float(ElapsedMicros(start, end)) / 1000000.0f;
    return QString::asprintf("%08f", double(seconds));
}

void CThreadTreeModel::Build(std::shared_ptr<const CLogModel> model) {
    beginResetModel();
    m_nodes.clear();
    m_roots.clear();
    // The old model goes once no view can ask for its nodes any more.
    const std::shared_ptr<const CLogModel> old = std::exchange(m_model, std::move(model));
    if (m_model && m_model->m_format == 0) {
        for (const auto& process : m_model->m_processes) {
            const int p = int(m_nodes.size());
            m_nodes.push_back({process.get(), -1, int(m_roots.size()), {}});
            m_roots.push_back(p);
            for (const auto& thread : process->m_threads) {
                const int t = int(m_nodes.size());
                m_nodes.push_back({thread.get(), p, int(m_nodes[p].m_children.size()), {}});
                m_nodes[p].m_children.push_back(t);
            }
        }
    } else if (m_model) {
        for (const auto& [name, user] : m_model->m_jasUsers) {
            m_roots.push_back(int(m_nodes.size()));
            m_nodes.push_back({user.get(), -1, int(m_roots.size()) - 1, {}});
        }
    }
    endResetModel();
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
