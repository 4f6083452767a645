#include "panes/LongTasksPane.h"

#include "analysis/BSFNAnalysis.h"
#include "analysis/SQLAnalysis.h"

#include <QHeaderView>
#include <QTreeView>

namespace sondar::gui {

namespace {
using Field = CEntryRowsModel::Field;
const ResultPaneLayout kLayout{
    kLongTasksPane,
    "Long Tasks",
    "LongTasksPane",
    true,
    false,
    {{"Process/Thread", 100}, {"Task Type", 70}, {"Duration", 100}, {"Message", 600}},
    true};
constexpr int kDurationColumn = 2;
// The values follow the order of the type names given to the constructor: 0 is "BSFN", 1 is "SQL".
// Change both together.
enum : std::uint8_t { kBsfn, kSql };
}  // namespace

CLongTasksPane::CLongTasksPane(const QFont& headerFont, QWidget* parent)
    : CEntryListPane(kLayout, {Field::Source, Field::Type, Field::Seconds, Field::Message},
                     {QStringLiteral("BSFN"), QStringLiteral("SQL")}, headerFont, parent) {}

void CLongTasksPane::Fill(std::shared_ptr<const CLogModel> model, const CBSFNAnalysis& bsfn,
                          const CSQLAnalysis& sql) {
    std::vector<CEntryRowsModel::Record> records;
    records.reserve(bsfn.m_longCalls.size() + sql.m_longStatements.size());
    for (const CLogDetail* call : bsfn.m_longCalls)
        records.push_back({call, call->m_duration, kBsfn});
    for (const CLogDetail* statement : sql.m_longStatements)
        records.push_back({statement, statement->m_duration, kSql});
    Show(std::move(model), std::move(records));
    // The longest first, until the user sorts by another column.
    if (Content()->header()->sortIndicatorSection() < 0)
        Content()->sortByColumn(kDurationColumn, Qt::DescendingOrder);
}

}  // namespace sondar::gui
