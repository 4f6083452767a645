#pragma once
// The window of a comparison document: what is compared, a filter field, and
// three lists over one comparison: BSFN Calls, SQL Table Access and
// Errors/Warnings. A double-click asks to show that row on both sides.

#include "compare/CompareListModel.h"

#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QTreeView;

namespace sondar::gui {

class CComparisonView final : public QWidget {
    Q_OBJECT
public:
    // `sides` names A and B for the line above the lists.
    CComparisonView(std::shared_ptr<const CLogComparison> comparison, const QString& sides,
                    QWidget* parent = nullptr);

    CCompareListModel& List(CCompareListModel::Table table) const;
    QTreeView* View(CCompareListModel::Table table) const;
    QLineEdit* Filter() const { return m_filter; }
    // Says so when the filter leaves no row in any list.
    QLabel* NoMatch() const { return m_noMatch; }
    const CLogComparison& Comparison() const { return *m_comparison; }

signals:
    // A row of a list was double-clicked: the comparison's row of that table.
    void RowActivated(sondar::gui::CCompareListModel::Table table, std::size_t row);

private:
    void ApplyFilter(const QString& text);

    std::shared_ptr<const CLogComparison> m_comparison;
    QLineEdit* m_filter;
    QLabel* m_noMatch;
    std::array<CCompareListModel*, 3> m_lists{};
    std::array<QTreeView*, 3> m_views{};
};

}  // namespace sondar::gui
