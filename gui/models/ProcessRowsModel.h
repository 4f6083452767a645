#pragma once
// The rows of the JDE Processes list, one per watched process, in the order
// the machine listed them. A refresh is one model reset; toggling tracing
// changes only the "Tracing" cell of a row. A row the agent could not read
// shows the reason in its "Tracing" cell and, at length, in its tool tips.

#include "process/ProcessList.h"

#include <QAbstractTableModel>

#include <vector>

namespace sondar::gui {

class CProcessRowsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kPid, kImage, kTracing, kDebugFile, kFileSize, kUser, kEnvironment, kColumns };

    explicit CProcessRowsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void SetRows(std::vector<ProcessRow> rows);
    const ProcessRow& At(int row) const { return m_rows[std::size_t(row)]; }
    int Count() const { return int(m_rows.size()); }
    void SetTracing(int row, bool on);

    static int Width(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<ProcessRow> m_rows;
};

}  // namespace sondar::gui
