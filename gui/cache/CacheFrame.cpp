/*
 * Lays out a browser window as a splitter with the structure form on the left and a table over a
 * count line on the right. The table reads straight from the records model it is given, which the
 * window does not own.
 */
#include "cache/CacheFrame.h"

#include "cache/CacheDSView.h"
#include "cache/CacheRecordsModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace sondar::gui {

CCacheFrame::CCacheFrame(CCacheRecordsModel& records, QWidget* parent)
    : QWidget(parent),
      m_splitter(new QSplitter(Qt::Horizontal, this)),
      m_structure(new CCacheDSView(m_splitter)),
      m_data(new QTableView),
      m_count(new QLabel) {
    // The document area is dark; the form's labels need the window's colours.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_structure);
    auto* right = new QWidget(m_splitter);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_data, 1);
    m_count->setObjectName(QStringLiteral("RecordCount"));
    m_count->setContentsMargins(4, 0, 4, 2);
    column->addWidget(m_count);
    m_splitter->addWidget(right);
    // Index 1 is the right pane, added second; it takes the extra width when the window grows.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({250, 100});
    setMinimumHeight(100);

    m_data->setObjectName(QStringLiteral("CacheData"));
    m_data->setModel(&records);
    m_data->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_data->setSelectionMode(QAbstractItemView::SingleSelection);
    m_data->setWordWrap(false);
    m_data->verticalHeader()->hide();
    // Rows of one height: the view need not measure 100,000 of them.
    m_data->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // With a font 16 pixels high, each row is 20.
    m_data->verticalHeader()->setDefaultSectionSize(m_data->fontMetrics().height() + 4);
    m_data->horizontalHeader()->setDefaultSectionSize(CCacheRecordsModel::kColumnWidth);
    m_data->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A stretched last column would not keep the common width.
    m_data->horizontalHeader()->setStretchLastSection(false);
}

void CCacheFrame::ShowRecordCount(const QString& text) {
    m_count->setText(text);
}

void CCacheFrame::ResetColumnWidths() {
    QHeaderView* header = m_data->horizontalHeader();
    // Widths the user has dragged are given up here too; with no columns the loop does nothing.
    for (int i = 0; i < header->count(); ++i)
        header->resizeSection(i, CCacheRecordsModel::kColumnWidth);
}

}  // namespace sondar::gui
