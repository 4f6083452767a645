#include "views/DetailView.h"

#include "app/Commands.h"
#include "load/FollowLog.h"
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

CDetailView::CDetailView(const QFont& font, QWidget* parent)
    : QTreeView(parent), m_detail(new CDetailModel(this)) {
    setObjectName(QStringLiteral("DetailView"));
    setModel(m_detail);
    setFont(font);
    setHeaderHidden(true);
    header()->setStretchLastSection(false);
    // The width is measured on the rows in view only: a thread has many thousands.
    header()->setResizeContentsPrecision(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(ScrollPerPixel);
    ShowCutTextTips(*this);
    connect(m_detail, &QAbstractItemModel::modelReset, this, [this] { FitColumn(false); });
    connect(this, &QTreeView::expanded, this, [this] { FitColumn(true); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FitColumn(true); });
    setUniformRowHeights(true);
    setIconSize(kImageSize);
    setSelectionMode(SingleSelection);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (SelectedNode() != CCallTree::kNone) emit RawTextChanged(RawText());
    });
}

void CDetailView::FillDetail(std::shared_ptr<const CLogModel> model, const TreeItem& item) {
    if (!model) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetTree(std::move(model), item);
    QApplication::restoreOverrideCursor();
}

void CDetailView::SetTree(std::shared_ptr<const CLogModel> model, const TreeItem& item) {
    const CallTreeSource source{model->m_format, model->m_hasUbe};
    CCallTree tree;
    if (const CProcess* process = ItemAs<CProcess>(item)) {
        std::vector<CCallTree::EntrySpan> lists;
        for (const auto& thread : process->m_threads)
            lists.emplace_back(thread->m_entries);
        tree = CCallTree::BuildAppended(source, lists);
    } else if (const CThread* thread = ItemAs<CThread>(item)) {
        tree = CCallTree::Build(source, thread->m_entries);
    } else if (const CJASUser* user = ItemAs<CJASUser>(item)) {
        tree = CCallTree::Build(source, user->m_entries);
    }
    m_detail->SetTree(std::move(model), std::move(tree));
    m_shown = item;
}

void CDetailView::KeepPlace() {
    m_place.reset();
    if (!m_shown || !m_detail->Model()) return;
    const CCallTree& tree = m_detail->Tree();
    Place place;
    if (const std::uint32_t current = SelectedNode(); current != CCallTree::kNone)
        place.current = tree.Entry(current);
    const std::uint32_t top = m_detail->NodeOf(indexAt(QPoint(1, 1)));
    if (top != CCallTree::kNone) place.top = tree.Entry(top);
    // A thread or a JAS user goes on from its open levels, its rows kept; the
    // open rows are noted only for a tree that is built again (a process).
    for (std::uint32_t i = 0; ItemAs<CProcess>(*m_shown) && i < tree.size(); ++i) {
        if (tree.Node(i).m_childCount == 0 || tree.Node(i).m_kind != CallNodeKind::Entry) continue;
        if (isExpanded(m_detail->IndexOf(i))) place.open.push_back(tree.Entry(i));
    }
    // At the end while the last row shows, whatever a scroll bar coming or
    // going did to the range meanwhile.
    QModelIndex last = m_detail->index(m_detail->rowCount() - 1, 0);
    while (isExpanded(last) && m_detail->rowCount(last) > 0)
        last = m_detail->index(m_detail->rowCount(last) - 1, 0, last);
    const QRect lastRow = visualRect(last);
    place.atEnd = !last.isValid() || (lastRow.isValid() && lastRow.top() < viewport()->height());
    place.horizontal = horizontalScrollBar()->value();
    m_place = std::move(place);
}

void CDetailView::Grow(const FollowGrowth& growth) {
    std::optional<Place> place = std::exchange(m_place, std::nullopt);
    if (!m_shown || !place) return;
    bool touched = false;
    if (const CProcess* process = ItemAs<CProcess>(*m_shown))
        touched = std::find(growth.processes.begin(), growth.processes.end(), process) !=
                  growth.processes.end();
    else if (const CThread* thread = ItemAs<CThread>(*m_shown))
        touched =
            std::find(growth.threads.begin(), growth.threads.end(), thread) != growth.threads.end();
    else if (const CJASUser* user = ItemAs<CJASUser>(*m_shown))
        touched = std::find(growth.users.begin(), growth.users.end(), user) != growth.users.end();
    if (!touched) return;

    setUpdatesEnabled(false);
    const QSignalBlocker quiet(selectionModel());  // the entry shown in Raw Data stays
    const CCallTree& tree = m_detail->Tree();
    const auto indexOf = [&](const CLogDetail* entry) {
        return entry ? m_detail->IndexOf(tree.Find(entry)) : QModelIndex();
    };
    if (!Append(*m_shown)) {
        // A few milliseconds each second: no wait cursor flickering along.
        SetTree(m_detail->Model(), *m_shown);
        for (const CLogDetail* entry : place->open)
            if (const QModelIndex at = indexOf(entry); at.isValid()) expand(at);
        if (const QModelIndex current = indexOf(place->current); current.isValid())
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    }
    // The rows are laid out and the scroll bar's range set before they are scrolled.
    doItemsLayout();
    if (place->atEnd) {
        scrollToBottom();
    } else if (const QModelIndex top = indexOf(place->top); top.isValid()) {
        scrollTo(top, PositionAtTop);
    }
    horizontalScrollBar()->setValue(place->horizontal);
    setUpdatesEnabled(true);
}

bool CDetailView::Append(const TreeItem& item) {
    const CLogModel& model = *m_detail->Model();
    const CallTreeSource source{model.m_format, model.m_hasUbe};
    if (const CThread* thread = ItemAs<CThread>(item))
        return m_detail->Append(source, thread->m_entries);
    if (const CJASUser* user = ItemAs<CJASUser>(item))
        return m_detail->Append(source, user->m_entries);
    return false;
}

void CDetailView::FitColumn(bool growOnly) {
    int width = std::max(viewport()->width(), sizeHintForColumn(0));
    // Scrolling or opening a node only widens: the rows do not jump sideways.
    if (growOnly) width = std::max(width, columnWidth(0));
    if (width != columnWidth(0)) setColumnWidth(0, width);
}

void CDetailView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    if (columnWidth(0) < viewport()->width()) setColumnWidth(0, viewport()->width());
}

// One model reset empties the view; it paints again at once, so the window
// never shows an unpainted area until the next fill.
void CDetailView::ClearDetail() {
    m_shown.reset();
    m_place.reset();
    m_detail->Clear();
    setUpdatesEnabled(true);
}

std::uint32_t CDetailView::SelectedNode() const {
    return m_detail->NodeOf(currentIndex());
}

QString CDetailView::RawText() const {
    const std::uint32_t node = SelectedNode();
    if (node == CCallTree::kNone) return {};
    const CLogDetail* entry = m_detail->Tree().Entry(node);
    return QString::fromStdString(
        ToUtf8(entry ? std::string(entry->m_message.view()) : m_detail->Tree().Label(node)));
}

void CDetailView::CopyParms() {
    const std::uint32_t node = SelectedNode();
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
    setCurrentIndex(m_detail->IndexOf(node));
    QMenu menu(QStringLiteral("Copy"), this);
    menu.addAction(QStringLiteral("Copy Parms"), this, &CDetailView::CopyParms)
        ->setProperty("commandId", 32798);
    menu.exec(at);
}

}  // namespace sondar::gui
