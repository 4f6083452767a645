#include "panes/ErrorPane.h"

#include "analysis/ErrorType.h"
#include "base/LogDetail.h"

#include <algorithm>

namespace sondar::gui {

namespace {
using Field = CEntryRowsModel::Field;
const ResultPaneLayout kLayout{kErrorsPane,
                               "Errors/Warnings",
                               "ErrorsWarningsPane",
                               true,
                               false,
                               {{"Process/Thread", 100}, {"Error Type", 70}, {"Message", 600}},
                               true};
// The type names in the order of the types, as the rows' sort rank.
std::vector<QString> TypeNames() {
    // Position n holds the name of the type with value n, matching the number Records() stores;
    // this needs enum values that run from 0 without gaps.
    std::vector<QString> names;
    for (std::size_t type = 0; type < kErrorTypeCount; ++type) {
        const std::string_view name = ErrorTypeName(static_cast<ErrorType>(type));
        names.push_back(QString::fromLatin1(name.data(), qsizetype(name.size())));
    }
    return names;
}

// One template serves the vector and the FrontList, using just size() and forward iteration.
// Entries are dereferenced, so none may be null. A list A, B, C comes out as C, B, A.
template <class List>
std::vector<CEntryRowsModel::Record> Records(const List& errors) {
    std::vector<CEntryRowsModel::Record> records;
    records.reserve(errors.size());
    for (const CLogDetail* entry : errors)
        records.push_back({entry, 0.0f, static_cast<std::uint8_t>(ErrorTypeOf(*entry))});
    // Every row went in at the top: the list's last entry stands first.
    std::reverse(records.begin(), records.end());
    return records;
}
}  // namespace

CErrorPane::CErrorPane(const QFont& headerFont, QWidget* parent)
    : CEntryListPane(kLayout, {Field::Source, Field::Type, Field::Message}, TypeNames(), headerFont,
                     parent) {}

void CErrorPane::Fill(std::shared_ptr<const CLogModel> model,
                      const std::vector<CLogDetail*>& errors) {
    Show(std::move(model), Records(errors));
}

void CErrorPane::Fill(std::shared_ptr<const CLogModel> model,
                      const FrontList<CLogDetail*>& errors) {
    Show(std::move(model), Records(errors));
}

}  // namespace sondar::gui
