#pragma once
// The Find pane's hits: entries of one log model, in file order, the texts of
// a row made only when the view asks. Every pair of rows compares as equal,
// so the list keeps log order. The hits hold the model they point into.

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace sondar {
class CLogModel;
struct CLogDetail;
}  // namespace sondar

namespace sondar::gui {

class CFindModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CFindModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // New hits, entries of `model`, or none for null.
    void SetHits(std::shared_ptr<const CLogModel> model, std::vector<CLogDetail*> hits);
    void Clear() { SetHits(nullptr, {}); }
    // Column 0 reads "User" for a JAS log, "Process" for a kernel log.
    void SetFormat(std::uint32_t format);
    // The model the hits belong to; null when there are none to show.
    const std::shared_ptr<const CLogModel>& Model() const { return m_model; }
    const CLogDetail* Hit(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const CLogModel> m_model;
    std::vector<CLogDetail*> m_hits;
    std::uint32_t m_format = 0;
};

}  // namespace sondar::gui
