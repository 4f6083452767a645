/*
 * Implements the two halves of a log window and the splitter that holds them. The thread tree
 * shows the document's model and reports selections and menu choices by signals; it does not touch
 * the detail view itself. FillDetail takes a tree node, builds a call tree from its entries and
 * gives it to the detail model, whose reset refits the column. When the current row changes, the
 * detail view emits that row's raw text.
 */
#include "views/ChildFrame.h"

#include "frame/Commands.h"
#include "model/LogModel.h"
#include "model/SondarDoc.h"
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
#include <QStyle>

#include <algorithm>

namespace sondar::gui {

namespace {
constexpr int kInitialTreeWidth = 200;
}  // namespace

CThreadView::CThreadView(QWidget* parent) : QTreeView(parent), m_tree(new CThreadTreeModel(this)) {
    setObjectName(QStringLiteral("ThreadView"));
    setModel(m_tree);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setIconSize(kImageSize);
    setSelectionMode(SingleSelection);
    ShowCutTextTips(*this);
    // Connected after setModel, because setModel installs a new selection model and a connection
    // to the earlier one would stay silent.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const CThreadTreeModel::Node* node = Selected();
        // Stored before the signal goes out, so a listener that asks ProcessSelected gets the new
        // state.
        m_processSelected = node && node->m_kind == CThreadTreeModel::Kind::Process;
        emit SelectionChanged();
    });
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
    // A right press is not passed to QTreeView, which would select whatever node lies under the
    // pointer. Only a thread node is made current here, since "Write Message" acts on the selected
    // thread.
    const CThreadTreeModel::Node* node = m_tree->NodeAt(indexAt(event->position().toPoint()));
    if (node && node->m_kind == CThreadTreeModel::Kind::Thread)
        setCurrentIndex(indexAt(event->position().toPoint()));
    event->accept();
}

void CThreadView::contextMenuEvent(QContextMenuEvent* event) {
    QPoint at;
    const CThreadTreeModel::Node* node = m_tree->NodeAt(MenuTarget(*this, *event, at));
    if (!node) return;
    // Holds copies of the ids or the name, so the "Compare With..." action needs no pointer into
    // the tree once it is chosen.
    ComparedNode compared;
    QString title;
    switch (node->m_kind) {
        case CThreadTreeModel::Kind::Process:
            title = QStringLiteral("Process");
            compared.m_kind = ComparedNode::Kind::Process;
            // m_object is untyped, so each cast is right only for the kind tested by its case
            // label.
            compared.m_pid = static_cast<const CProcess*>(node->m_object)->m_pid;
            break;
        case CThreadTreeModel::Kind::Thread: {
            title = QStringLiteral("Thread");
            const auto* thread = static_cast<const CThread*>(node->m_object);
            compared.m_kind = ComparedNode::Kind::Thread;
            compared.m_pid = thread->m_pid;
            compared.m_tid = thread->m_tid;
            break;
        }
        case CThreadTreeModel::Kind::User:
            title = QStringLiteral("User");
            compared.m_kind = ComparedNode::Kind::User;
            compared.m_user = static_cast<const CJASUser*>(node->m_object)->m_name;
            break;
    }
    QMenu menu(title, this);
    if (node->m_kind == CThreadTreeModel::Kind::Thread) {
        QAction* write = menu.addAction(QStringLiteral("Write Message"), this,
                                        &CThreadView::WriteMessageRequested);
        write->setProperty("commandId", int(ID_WRITE_MESSAGE));
    }
    QAction* compare = menu.addAction(QStringLiteral("Compare With..."), this,
                                      [this, compared] { emit CompareRequested(compared); });
    compare->setProperty("commandId", int(ID_COMPARE_WITH));
    menu.exec(at);
}

void CThreadView::RemoveSelection() {
    clearSelection();
}

void CThreadView::DeleteAllNodes() {
    m_tree->Build(nullptr);
}

void CThreadView::BuildProcessTree() {
    // Without a document this passes null, the same call that DeleteAllNodes makes.
    m_tree->Build(m_doc ? &m_doc->Model() : nullptr);
    expandAll();
}

void CThreadView::BuildUserTree() {
    // The same Build call as for processes; the difference is that the nodes are not expanded
    // afterwards.
    m_tree->Build(m_doc ? &m_doc->Model() : nullptr);
}

CDetailView::CDetailView(const QFont& font, QWidget* parent)
    : QTreeView(parent), m_detail(new CDetailModel(this)) {
    setObjectName(QStringLiteral("DetailView"));
    setModel(m_detail);
    setFont(font);
    setHeaderHidden(true);
    header()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(ScrollPerPixel);
    ShowCutTextTips(*this);
    connect(this, &QTreeView::expanded, this, &CDetailView::FitColumn);
    connect(this, &QTreeView::collapsed, this, &CDetailView::FitColumn);
    // Connected after setModel, so the view handles the reset first and FitColumn then measures
    // the new rows.
    connect(m_detail, &QAbstractItemModel::modelReset, this, &CDetailView::FitColumn);
    setUniformRowHeights(true);
    setIconSize(kImageSize);
    setSelectionMode(SingleSelection);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // Losing the current row emits nothing, so a listener keeps the text it received last.
        if (SelectedNode() != CCallTree::kNone) emit RawTextChanged(RawText());
    });
}

void CDetailView::FillDetail(const CSondarDoc& doc, const CThreadTreeModel::Node& node) {
    // Override cursors stack, so each path out of this method has to reach the restore call at the
    // end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CLogModel& model = doc.Model();
    const CallTreeSource source{model.m_format, model.m_hasUbe};
    switch (node.m_kind) {
        case CThreadTreeModel::Kind::Process: {
            // One span per thread, in the order m_threads holds them.
            std::vector<CCallTree::EntrySpan> lists;
            for (const auto& thread : static_cast<const CProcess*>(node.m_object)->m_threads)
                lists.emplace_back(thread->m_entries);
            m_detail->SetTree(CCallTree::BuildAppended(source, lists));
            break;
        }
        case CThreadTreeModel::Kind::Thread:
            m_detail->SetTree(
                CCallTree::Build(source, static_cast<const CThread*>(node.m_object)->m_entries));
            break;
        case CThreadTreeModel::Kind::User:
            m_detail->SetTree(
                CCallTree::Build(source, static_cast<const CJASUser*>(node.m_object)->m_entries));
            break;
    }
    QApplication::restoreOverrideCursor();
}

void CDetailView::FitColumn() {
    // With a viewport of 400 pixels, a label of 900 makes the column 900 and brings up the scroll
    // bar, while a label of 250 leaves it at 400.
    setColumnWidth(0, std::max(viewport()->width(), sizeHintForColumn(0)));
}

void CDetailView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    // Only widens: a column of 900 stays at 900 when the viewport grows from 400 to 500, so long
    // labels remain scrollable.
    if (columnWidth(0) < viewport()->width()) setColumnWidth(0, viewport()->width());
}

// One model reset empties the view; it paints again at once, so the window
// never shows an unpainted area until the next fill.
void CDetailView::ClearDetail() {
    m_detail->SetTree({});
    setUpdatesEnabled(true);
}

std::uint32_t CDetailView::SelectedNode() const {
    return m_detail->NodeOf(currentIndex());
}

QString CDetailView::RawText() const {
    const std::uint32_t node = SelectedNode();
    if (node == CCallTree::kNone) return {};
    const CLogDetail* entry = m_detail->Tree().Entry(node);
    // fromStdString expects UTF-8, so the message or label is converted first. A node without an
    // entry, such as a group, shows its own label.
    return QString::fromStdString(
        ToUtf8(entry ? std::string(entry->m_message.view()) : m_detail->Tree().Label(node)));
}

void CDetailView::CopyParms() {
    const std::uint32_t node = SelectedNode();
    // With no current node the clipboard keeps its contents.
    if (node == CCallTree::kNone) return;
    QApplication::clipboard()->setText(
        QString::fromStdString(ToUtf8(m_detail->Tree().CopyParmsText(node))));
}

void CDetailView::contextMenuEvent(QContextMenuEvent* event) {
    // Only a parameter line, or the "PARMS IN" group that carries the first one, has a menu.
    QPoint at;
    const std::uint32_t node = m_detail->NodeOf(MenuTarget(*this, *event, at));
    const CLogDetail* entry = node == CCallTree::kNone ? nullptr : m_detail->Tree().Entry(node);
    if (!entry || entry->m_kind != EntryKind::ParamIn) return;
    // CopyParms works on the current node, so the node the menu was opened on has to become
    // current first.
    setCurrentIndex(m_detail->IndexOf(node));
    QMenu menu(QStringLiteral("Copy"), this);
    menu.addAction(QStringLiteral("Copy Parms"), this, &CDetailView::CopyParms)
        ->setProperty("commandId", 32798);
    menu.exec(at);
}

CChildFrame::CChildFrame(const QFont& detailFont, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent),
      m_threads(new CThreadView(this)),
      m_detail(new CDetailView(detailFont, this)) {
    setChildrenCollapsible(false);
    setSizes({kInitialTreeWidth, 100});
    // Only the detail view has a stretch factor, so it takes the extra width when the window grows
    // and the tree keeps its own.
    setStretchFactor(1, 1);
    // splitterMoved comes from dragging the handle and not from setSizes, so a width set by
    // FitThreadTree is not reported as the user's choice.
    connect(this, &QSplitter::splitterMoved, this,
            [this] { emit ThreadTreeWidthChosen(ThreadTreeWidth()); });
}

int CChildFrame::ThreadTreeWidth() const {
    return sizes().value(0);
}

void CChildFrame::FitThreadTree(int chosen, int most) {
    int width = chosen;
    if (width <= 0) {
        // The widest label with its indentation and icon, the frame and a scroll bar.
        const QAbstractItemView& tree = *m_threads;
        // Called through the base class because QTreeView makes sizeHintForColumn protected.
        width = tree.sizeHintForColumn(0) + 2 * m_threads->frameWidth() +
                m_threads->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
        width = std::max(width, kInitialTreeWidth);
    }
    // The lower bound is applied last: a needed width of 260 with `most` at 240 gives 240, but
    // `most` at 30 still gives 50.
    width = std::max(std::min(width, most), 50);
    // Leaves the detail view at least 100 pixels even before the frame has its real size: a frame
    // 120 wide with a tree of 200 gets sizes of 200 and 100.
    const int total = std::max(this->width(), width + 100);
    setSizes({width, total - width});
}

}  // namespace sondar::gui
