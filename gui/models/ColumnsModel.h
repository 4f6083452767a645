#pragma once
// A list model that so far has only its column titles: the analysis panes
// show it until their records arrive. Titles can change (the source column
// reads "Process/Thread" or "User" by log format).

#include <QAbstractTableModel>
#include <QStringList>

namespace sondar::gui {

class CColumnsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CColumnsModel(QStringList titles, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_titles(std::move(titles)) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void SetTitle(int column, const QString& title);

private:
    QStringList m_titles;
};

}  // namespace sondar::gui
