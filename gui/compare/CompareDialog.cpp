#include "compare/CompareDialog.h"

#include "models/Cp1252Text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>

#include <algorithm>

namespace sondar::gui {

namespace {

// Compares all four fields whatever the kind. This works because NodesOf leaves the fields a kind
// does not use at their defaults.
bool Same(const ComparedNode& a, const ComparedNode& b) {
    return a.m_kind == b.m_kind && a.m_pid == b.m_pid && a.m_tid == b.m_tid && a.m_user == b.m_user;
}

// Takes indexes into the request's logs. When either has no model the formats cannot be compared,
// and the log stays on offer.
bool SameKind(const CompareRequest& request, int a, int b) {
    const auto& models = request.models;
    if (std::size_t(std::max(a, b)) >= models.size()) return true;
    return models[std::size_t(a)]->m_format == models[std::size_t(b)]->m_format;
}

}  // namespace

CCompareDialog::CCompareDialog(const CompareRequest& request, QWidget* parent)
    : QDialog(parent),
      m_request(request),
      m_logB(new QComboBox(this)),
      m_nodeA(new QComboBox(this)),
      m_nodeB(new QComboBox(this)) {
    setWindowTitle(QStringLiteral("Compare With"));
    auto* form = new QFormLayout(this);
    auto* logA = new QLabel(request.titles.value(0), this);
    logA->setToolTip(request.titles.value(0));
    form->addRow(QStringLiteral("Log A:"), logA);
    form->addRow(QStringLiteral("Node of A:"), m_nodeA);
    // Another log first: comparing a log with itself is for two of its nodes.
    // A log of the other kind (JAS against kernel) could only be refused.
    for (int i = 1; i < request.titles.size(); ++i)
        if (SameKind(request, 0, i)) m_logB->addItem(QFileInfo(request.titles[i]).fileName(), i);
    m_logB->addItem(
        QFileInfo(request.titles.value(0)).fileName() + QStringLiteral(" (the same log)"), 0);
    m_logB->addItem(QStringLiteral("Open another log..."), -1);
    for (int i = 0; i < m_logB->count(); ++i)
        m_logB->setItemData(i, request.titles.value(m_logB->itemData(i).toInt()), Qt::ToolTipRole);
    form->addRow(QStringLiteral("Log B:"), m_logB);
    form->addRow(QStringLiteral("Node of B:"), m_nodeB);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);

    m_nodesA =
        request.models.empty() ? std::vector<ComparedNode>{} : NodesOf(*request.models.front());
    FillNodes(*m_nodeA, request.models.empty() ? nullptr : request.models.front().get(),
              request.nodeA);
    auto logChanged = [this] {
        const int log = m_logB->currentData().toInt();
        const CLogModel* model = log >= 0 && std::size_t(log) < m_request.models.size()
                                     ? m_request.models[std::size_t(log)].get()
                                     : nullptr;
        m_nodesB = model ? NodesOf(*model) : std::vector<ComparedNode>{ComparedNode{}};
        FillNodes(*m_nodeB, model, ComparedNode{});
    };
    connect(m_logB, &QComboBox::currentIndexChanged, this, logChanged);
    logChanged();
}

void CCompareDialog::FillNodes(QComboBox& box, const CLogModel* model, const ComparedNode& chosen) {
    box.clear();
    // The box decides which list is shown; the model serves just to enable or disable it. If no
    // node equals the chosen one, the box stays on its first item, the whole log.
    const std::vector<ComparedNode>& nodes = &box == m_nodeA ? m_nodesA : m_nodesB;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        box.addItem(NodeLabel(nodes[i]));
        if (Same(nodes[i], chosen)) box.setCurrentIndex(int(i));
    }
    box.setEnabled(model != nullptr);
}

std::vector<ComparedNode> CCompareDialog::NodesOf(const CLogModel& model) {
    // The vector starts with one default node, the whole log, so position 0 means the same for
    // both kinds of log.
    std::vector<ComparedNode> nodes(1);
    if (model.m_format == 1) {
        for (const auto& [name, user] : model.m_jasUsers) {
            ComparedNode node;
            node.m_kind = ComparedNode::Kind::User;
            node.m_user = name;
            nodes.push_back(std::move(node));
        }
        return nodes;
    }
    for (const auto& process : model.m_processes) {
        ComparedNode node;
        node.m_kind = ComparedNode::Kind::Process;
        node.m_pid = process->m_pid;
        nodes.push_back(node);
        for (const auto& thread : process->m_threads) {
            // The node is reused and still holds the pid of its process, so a thread is identified
            // by both numbers.
            node.m_kind = ComparedNode::Kind::Thread;
            node.m_tid = thread->m_tid;
            nodes.push_back(node);
        }
    }
    return nodes;
}

QString CCompareDialog::NodeLabel(const ComparedNode& node) {
    switch (node.m_kind) {
        case ComparedNode::Kind::Log:
            break;
        case ComparedNode::Kind::Process:
            return QStringLiteral("Process %1").arg(node.m_pid);
        case ComparedNode::Kind::Thread:
            // The leading spaces indent a thread under its process in the flat combo box.
            return QStringLiteral("    Thread %1/%2").arg(node.m_pid).arg(node.m_tid);
        case ComparedNode::Kind::User:
            return QStringLiteral("User %1").arg(FromCp1252(node.m_user));
    }
    return QStringLiteral("Whole log");
}

CompareChoice CCompareDialog::Choice() const {
    CompareChoice choice;
    choice.logB = m_logB->currentData().toInt();
    const int a = m_nodeA->currentIndex();
    const int b = m_nodeB->currentIndex();
    // An empty box has index -1, and the side then keeps the default node, the whole log.
    if (a >= 0 && std::size_t(a) < m_nodesA.size()) choice.nodeA = m_nodesA[std::size_t(a)];
    if (b >= 0 && std::size_t(b) < m_nodesB.size()) choice.nodeB = m_nodesB[std::size_t(b)];
    return choice;
}

}  // namespace sondar::gui
