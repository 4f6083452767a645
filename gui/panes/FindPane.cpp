#include "panes/FindPane.h"

#include "app/Commands.h"
#include "model/LogModel.h"
#include "models/FindModel.h"
#include "resources/ImageStrips.h"
#include "views/ViewSetup.h"
#include "widgets/CutTextTips.h"
#include "widgets/MatchDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace sondar::gui {

namespace {
constexpr int kProcessWidth = 60;
constexpr int kThreadWidth = 60;
constexpr int kWidestColumn = 300;
}  // namespace

CFindPane::CFindPane(QWidget* parent)
    : CPane(kFindPane, QStringLiteral("Find"), QStringLiteral("FindPane"), parent) {
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The pane's own bar: locked, never in the frame's toolbar lists.
    m_toolbar = new QToolBar(body);
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(kImageSize);
    m_toolbar->toggleViewAction()->setVisible(false);
    m_find = m_toolbar->addAction(ToolbarIcon(QStringLiteral(":/toolbar/find.svg")),
                                  QStringLiteral("Find"));
    m_find->setProperty("commandId", int(ID_FIND));
    m_find->setToolTip(QStringLiteral("Find"));
    m_find->setStatusTip(QStringLiteral("Find the text in the messages of the log"));
    column->addWidget(m_toolbar);

    m_field = new QLineEdit(body);
    m_field->setFixedHeight(20);
    QFont small = m_field->font();
    small.setPointSize(8);
    m_field->setFont(small);
    m_field->installEventFilter(this);
    column->addWidget(m_field);
    m_count = new QLabel(body);
    m_count->setObjectName(QStringLiteral("FindCount"));
    m_count->setContentsMargins(4, 1, 4, 1);
    column->addWidget(m_count);

    m_results = new QTreeView(body);
    m_model = new CFindModel(this);
    m_results->setModel(m_model);
    SetUpListView(*m_results, {kProcessWidth, kThreadWidth, 500});
    m_results->setSortingEnabled(false);  // hits stay in log order
    m_results->header()->setStretchLastSection(true);
    m_match = new CMatchDelegate(m_results);
    m_results->setItemDelegateForColumn(2, m_match);
    ShowCutTextTips(*m_results);
    column->addWidget(m_results);
    setWidget(body);
    // The label follows model resets alone, so hits must be put in by a reset to be counted.
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { m_count->setText(CountText()); });

    m_focus = new QAction(QStringLiteral("Find"), this);
    m_focus->setShortcut(QKeySequence::Find);
    m_focus->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_focus, &QAction::triggered, this, &CFindPane::FocusField);

    connect(m_find, &QAction::triggered, this, [this] { emit FindRequested(m_field->text()); });
    // Enter searches wherever the pane's focus is: the field, the list or the bar.
    connect(m_field, &QLineEdit::returnPressed, m_find, &QAction::trigger);
    // The field reports Enter itself through returnPressed; the tree and the bar need the filter
    // for it.
    m_results->installEventFilter(this);
    m_toolbar->installEventFilter(this);
    connect(m_results, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { emit HitActivated(index.row()); });
}

void CFindPane::AdaptColumns(std::uint32_t format) {
    if (const CLogModel* shown = m_model->Model().get()) format = shown->m_format;
    m_model->SetFormat(format);
    m_results->setColumnHidden(1, format == 1);
    m_results->setColumnWidth(1, kThreadWidth);
    if (m_model->rowCount() > 0)
        FitColumns(*m_results, kWidestColumn, {kProcessWidth, kThreadWidth});
}

void CFindPane::SetMatch(const QString& text) {
    m_match->SetMatch(text);
    // Nothing in the model changed, so the view needs telling to repaint the rows on screen.
    m_results->viewport()->update();
}

QString CFindPane::CountText() const {
    // Without a log the label is blank; "No hits" is kept for a log with no rows to show. %L1
    // groups digits by the locale, so 1234 may read "1,234 hits".
    if (!m_model->Model()) return {};
    const int hits = m_model->rowCount();
    if (hits == 0) return QStringLiteral("No hits");
    return hits == 1 ? QStringLiteral("1 hit") : QStringLiteral("%L1 hits").arg(hits);
}

void CFindPane::FocusField() {
    // A hidden pane must be shown before its field can take focus, and a floating one is a window
    // of its own that has to be activated as well. Selecting the text lets typing replace it.
    show();
    raise();
    if (isFloating()) activateWindow();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

bool CFindPane::eventFilter(QObject* watched, QEvent* event) {
    // The field is left out, since its returnPressed already triggers the search and a second
    // trigger here would run it twice.
    if (watched != m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_find->trigger();
            return true;
        }
    }
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_V && key->modifiers() == Qt::ControlModifier) {
            // Pasting appends to the search text, whatever the caret or selection.
            const QString clip = QApplication::clipboard()->text();
            // With "abc" in the field and "12" on the clipboard the result is "abc12". An empty
            // clipboard changes nothing, and the key press is consumed either way.
            if (!clip.isEmpty()) m_field->setText(m_field->text() + clip);
            return true;
        }
    }
    return CPane::eventFilter(watched, event);
}

}  // namespace sondar::gui
