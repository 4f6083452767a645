/*
 * Feeds a Qt table view from one vector of process rows. SetRows() replaces the vector within a
 * model reset, SetTracing() edits one row in place and announces the change, and data() turns the
 * stored fields into text when the view asks. A non-zero m_failure overrides the normal content of
 * a row in three places: the Tracing text, the File Size text and the tool tip.
 */
#include "models/ProcessRowsModel.h"

namespace sondar::gui {

namespace {

struct ColumnSpec {
    const char* m_title;
    int m_width;
};
// Width() and headerData() index this table by column number, so its entries must follow the order
// of the Column enum: column 4, kFileSize, gives "File Size (Bytes)" and 100.
constexpr ColumnSpec kSpecs[] = {{"Process", 100},    {"Image Name", 120},        {"Tracing", 100},
                                 {"Debug File", 300}, {"File Size (Bytes)", 100}, {"User", 100},
                                 {"Env.", 100}};

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace

void CProcessRowsModel::SetRows(std::vector<ProcessRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CProcessRowsModel::SetTracing(int row, bool on) {
    // A row number kept from before a refresh may lie past the end by now; it is ignored rather
    // than used as an index.
    if (row < 0 || row >= Count()) return;
    ProcessRow& shown = m_rows[std::size_t(row)];
    shown.m_tracing = on;
    // The process answered: whatever failed before is over.
    const bool failed = shown.m_failure != 0;
    shown.m_failure = 0;
    // The failure also shaped the File Size cell and the tool tips, so the whole row is announced
    // as changed, not just Tracing.
    if (failed) {
        emit dataChanged(index(row, 0), index(row, kColumns - 1),
                         {Qt::DisplayRole, Qt::ToolTipRole});
        return;
    }
    const QModelIndex cell = index(row, kTracing);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

int CProcessRowsModel::Width(int column) {
    return column >= 0 && column < kColumns ? kSpecs[column].m_width : 0;
}

int CProcessRowsModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : Count();
}

int CProcessRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant CProcessRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) return {};
    const ProcessRow& row = m_rows[std::size_t(index.row())];
    // A process the agent could not read says why, on every cell of its row.
    if (role == Qt::ToolTipRole && row.m_failure != 0)
        return Text(DescribeFailure({row.m_pid, row.m_imageName, row.m_failure}));
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case kPid:
            return QString::number(row.m_pid);
        case kImage:
            return Text(row.m_imageName);
        case kTracing:
            if (row.m_failure != 0) return Text(AgentResultWords(row.m_failure));
            return row.m_tracing ? QStringLiteral("On") : QStringLiteral("Off");
        case kDebugFile:
            return Text(row.m_debugFile);
        case kFileSize:
            // Without the agent there is no debug file to measure.
            if (row.m_failure != 0) return QString();
            return Text(row.m_fileSize);
        case kUser:
            return Text(row.m_user);
        case kEnvironment:
            return Text(row.m_environment);
    }
    return {};
}

QVariant CProcessRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumns)
        return {};
    return QString::fromLatin1(kSpecs[section].m_title);
}

}  // namespace sondar::gui
