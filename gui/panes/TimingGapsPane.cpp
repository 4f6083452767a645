/*
 * Turns a model's timing gaps into rows for the base pane and writes those rows to a file on
 * request. Fill builds the records, and the context menu's action runs Export, which asks for a
 * name, derives the layout from it and writes what ExportRows reads back from the row model rather
 * than from the log model. A cancelled choice ends quietly, while a refused type or a failed write
 * reaches the notifier if one is set.
 */
#include "panes/TimingGapsPane.h"
#include "base/Notifier.h"

#include "base/LogDetail.h"
#include "model/LogModel.h"
#include "platform/WholeFile.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QTreeView>

#include <algorithm>

namespace sondar::gui {

namespace {
using Field = CEntryRowsModel::Field;
const ResultPaneLayout kLayout{
    kTimingGapsPane,
    "Timing Gaps",
    "TimingGapsPane",
    false,
    false,
    {{"Process/Thread", 100}, {"Time Stamp", 120}, {"Gap Duration", 100}, {"Message", 600}},
    true};
}  // namespace

CTimingGapsPane::CTimingGapsPane(QWidget* parent)
    : CEntryListPane(kLayout, {Field::Source, Field::Time, Field::Seconds, Field::Message}, {},
                     QFont(), parent),
      m_menu(new QMenu(QStringLiteral("Export"), this)),
      m_export(m_menu->addAction(QStringLiteral("Export"))) {
    m_export->setData(kExportCommand);
    connect(m_export, &QAction::triggered, this, &CTimingGapsPane::Export);
    Content()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Content(), &QWidget::customContextMenuRequested, this, &CTimingGapsPane::ShowMenu);
}

void CTimingGapsPane::Fill(std::shared_ptr<const CLogModel> model) {
    if (!model) {
        Clear();
        return;
    }
    std::vector<CEntryRowsModel::Record> records;
    const std::vector<CLogDetail*>& gaps = model->m_timingGaps;
    records.reserve(gaps.size());
    // Every row goes in at the top, so the latest gap stands first.
    for (auto it = gaps.rbegin(); it != gaps.rend(); ++it)
        records.push_back({*it, (*it)->m_gap, 0});
    // The model is given away last, because `gaps` refers into it and is read until the records
    // are built.
    Show(std::move(model), std::move(records));
}

bool CTimingGapsPane::OffersExport() const {
    return Content()->selectionModel()->hasSelection();
}

void CTimingGapsPane::ShowMenu(const QPoint& at) {
    if (!OffersExport()) return;
    // A scroll area reports the requested position in viewport coordinates, so the viewport maps
    // it to the screen, not the view.
    m_menu->popup(Content()->viewport()->mapToGlobal(at));
}

std::vector<GapExportRow> CTimingGapsPane::ExportRows() const {
    const CEntryRowsModel& rows = *Entries();
    std::vector<GapExportRow> out;
    out.reserve(std::size_t(rows.rowCount()));
    for (int row = 0; row < rows.rowCount(); ++row) {
        const CEntryRowsModel::Record& record = rows.RecordAt(row);
        // The duration goes out as the record's number instead of the text shown in column 2; the
        // other three columns keep their shown text.
        out.push_back({rows.Text(row, 0), rows.Text(row, 1), record.m_seconds, rows.Text(row, 3)});
    }
    return out;
}

QString CTimingGapsPane::AskFileName() {
    if (m_chooser) return m_chooser();
    QFileDialog dialog(this, QString(), QString(),
                       QStringLiteral("CSV Format (*.csv);;Text Format (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Applies only to a name typed without a suffix: "gaps" becomes "gaps.csv", while "gaps.txt"
    // stays as it is.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QStringLiteral("TimingGaps"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

void CTimingGapsPane::Export() {
    const QString fileName = AskFileName();
    if (fileName.isEmpty()) return;
    // The layout is settled before the rows are collected, so a refused type writes nothing.
    const std::optional<GapLayout> layout = GapLayoutOf(fileName);
    if (!layout) {
        if (m_notifier) m_notifier->Notify("Invalid file type", {});
        return;
    }
    std::string error;
    if (!platform::WriteFileWhole(QFile::encodeName(fileName).toStdString(),
                                  GapExportBytes(ExportRows(), *layout), error) &&
        m_notifier)
        m_notifier->Notify(error, {});
}

}  // namespace sondar::gui
