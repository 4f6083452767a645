/*
 * Keeps a tree view in step with a log model and turns clicks on its nodes into signals for the
 * owner. ShowModel replaces the whole tree and loses the selection, while Grow adds to the tree
 * already shown. Selection changes are passed on as the view's own signal, and listeners then ask
 * Selected for the node. The context menu works on the node it points at, which need not be the
 * selected one.
 */
#include "views/ThreadView.h"

#include "app/Commands.h"
#include "model/LogModel.h"
#include "models/ThreadTreeModel.h"
#include "resources/ImageStrips.h"
#include "text/Cp1252.h"
#include "views/ViewSetup.h"
#include "widgets/CutTextTips.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace sondar::gui {

CThreadView::CThreadView(QWidget* parent) : QTreeView(parent), m_tree(new CThreadTreeModel(this)) {
    setObjectName(QStringLiteral("ThreadView"));
    setModel(m_tree);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setIconSize(kImageSize);
    setSelectionMode(SingleSelection);
    ShowCutTextTips(*this);
    // Setting a model gives the view a new selection model, so this connection has to come after
    // setModel.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CThreadView::SelectionChanged);
}

const CThreadTreeModel::Node* CThreadView::Selected() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_tree->NodeAt(rows.front());
}

void CThreadView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QTreeView::mousePressEvent(event);
        return;
    }
    const CThreadTreeModel::Node* node = m_tree->NodeAt(indexAt(event->position().toPoint()));
    // With single selection, making the node current also selects it, so SelectionChanged goes out
    // before the menu opens.
    if (node && node->As<CThread>()) setCurrentIndex(indexAt(event->position().toPoint()));
    event->accept();
}

void CThreadView::contextMenuEvent(QContextMenuEvent* event) {
    QPoint at;
    const CThreadTreeModel::Node* node = m_tree->NodeAt(MenuTarget(*this, *event, at));
    if (!node) return;
    ComparedNode compared;
    QString title;
    const CThread* thread = node->As<CThread>();
    if (const CProcess* process = node->As<CProcess>()) {
        title = QStringLiteral("Process");
        compared.m_kind = ComparedNode::Kind::Process;
        compared.m_pid = process->m_pid;
    } else if (thread) {
        title = QStringLiteral("Thread");
        compared.m_kind = ComparedNode::Kind::Thread;
        compared.m_pid = thread->m_pid;
        compared.m_tid = thread->m_tid;
    } else if (const CJASUser* user = node->As<CJASUser>()) {
        title = QStringLiteral("User");
        compared.m_kind = ComparedNode::Kind::User;
        compared.m_user = user->m_name;
    }
    QMenu menu(title, this);
    if (thread) {
        QAction* write = menu.addAction(QStringLiteral("Write Message"), this,
                                        &CThreadView::WriteMessageRequested);
        write->setProperty("commandId", int(ID_WRITE_MESSAGE));
        if (m_tree->Model() && !m_tree->Model()->m_packing.empty()) {
            write->setEnabled(false);
            write->setToolTip(
                QStringLiteral("Write Message: a marker line can be written only "
                               "to a plain log file, not a compressed log or an "
                               "archive"));
            // A QMenu does not show its actions' tool tips by default, so the reason for the
            // disabled entry would stay hidden.
            menu.setToolTipsVisible(true);
        }
    }
    // The lambda holds its own copy of the ids or user name, so the request does not depend on the
    // node pointer.
    QAction* compare = menu.addAction(QStringLiteral("Compare With..."), this,
                                      [this, compared] { emit CompareRequested(compared); });
    compare->setProperty("commandId", int(ID_COMPARE_WITH));
    menu.exec(at);
}

// Opens just the top-level rows past the old count: growing from 3 to 5 expands rows 3 and 4, and
// processes the user collapsed stay collapsed.
void CThreadView::Grow(const FollowGrowth& growth) {
    const int before = m_tree->rowCount();
    m_tree->Grow(growth);
    if (m_tree->Model() && m_tree->Model()->m_format == 0)
        for (int row = before; row < m_tree->rowCount(); ++row)
            expand(m_tree->index(row, 0));
}

void CThreadView::ShowModel(std::shared_ptr<const CLogModel> model) {
    setUpdatesEnabled(false);
    // Cleared before Build, so listeners hear of the lost selection while the old nodes still
    // exist.
    clearSelection();
    // Read before the move below, which leaves `model` empty.
    const bool kernel = model && model->m_format == 0;
    m_tree->Build(std::move(model));
    if (kernel) expandAll();
    setUpdatesEnabled(true);
}

}  // namespace sondar::gui
