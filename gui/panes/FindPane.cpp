#include "panes/FindPane.h"

#include "frame/Commands.h"
#include "model/LogModel.h"
#include "models/FindModel.h"
#include "resources/ImageStrips.h"
#include "views/ViewSetup.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace sondar::gui {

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

    m_results = new QTreeView(body);
    m_model = new CFindModel(this);
    m_results->setModel(m_model);
    SetUpListView(*m_results, {60, 60, 500});
    m_results->setSortingEnabled(false);  // hits stay in log order
    column->addWidget(m_results);
    setWidget(body);

    connect(m_find, &QAction::triggered, this, [this] { emit FindRequested(m_field->text()); });
    // Enter searches wherever the pane's focus is: the field, the list or the bar.
    connect(m_field, &QLineEdit::returnPressed, m_find, &QAction::trigger);
    m_results->installEventFilter(this);
    m_toolbar->installEventFilter(this);
    connect(m_results, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { emit HitActivated(index.row()); });
}

void CFindPane::AdaptColumns(std::uint32_t format) {
    if (const CLogModel* shown = m_model->Model()) format = shown->m_format;
    m_model->SetFormat(format);
    m_results->setColumnWidth(1, format == 1 ? 0 : 60);
}

bool CFindPane::eventFilter(QObject* watched, QEvent* event) {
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
            if (!clip.isEmpty()) m_field->setText(m_field->text() + clip);
            return true;
        }
    }
    return CPane::eventFilter(watched, event);
}

}  // namespace sondar::gui
