#include "views/ChildFrame.h"

#include "model/SondarDoc.h"
#include "models/ColumnsModel.h"
#include "models/ThreadTreeModel.h"
#include "resources/ImageStrips.h"

#include <QHeaderView>

namespace sondar::gui {

CThreadView::CThreadView(QWidget* parent) : QTreeView(parent), m_tree(new CThreadTreeModel(this)) {
    setObjectName(QStringLiteral("ThreadView"));
    setModel(m_tree);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setIconSize(kImageSize);
    setSelectionMode(SingleSelection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const CThreadTreeModel::Node* node = Selected();
        m_processSelected = node && node->m_kind == CThreadTreeModel::Kind::Process;
        emit SelectionChanged();
    });
}

const CThreadTreeModel::Node* CThreadView::Selected() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_tree->NodeAt(rows.front());
}

void CThreadView::RemoveSelection() {
    clearSelection();
}

void CThreadView::DeleteAllNodes() {
    m_tree->Build(nullptr);
}

void CThreadView::BuildProcessTree() {
    m_tree->Build(m_doc ? &m_doc->Model() : nullptr);
    expandAll();
}

void CThreadView::BuildUserTree() {
    m_tree->Build(m_doc ? &m_doc->Model() : nullptr);
}

CDetailView::CDetailView(QWidget* parent) : QTreeView(parent) {
    setObjectName(QStringLiteral("DetailView"));
    setModel(new CColumnsModel({QString()}, this));
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setIconSize(kImageSize);
}

CChildFrame::CChildFrame(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent),
      m_threads(new CThreadView(this)),
      m_detail(new CDetailView(this)) {
    setChildrenCollapsible(false);
    setSizes({200, 100});
    setStretchFactor(1, 1);
}

}  // namespace sondar::gui
