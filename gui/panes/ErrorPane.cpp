#include "panes/ErrorPane.h"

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
enum : std::uint8_t { kBsfnWarning, kBsfnError, kGbrError, kError };
const char* const kTypeNames[] = {"BSFN Warning", "BSFN Error", "GBR Error", "ERROR"};

std::uint8_t ErrorType(const CLogDetail& entry) {
    if (entry.m_kind == EntryKind::BsfnReturn)
        return entry.m_returnValue == 1 ? kBsfnWarning : kBsfnError;
    return entry.m_kind == EntryKind::ErrorLine ? kGbrError : kError;
}

template <class List>
std::vector<CEntryRowsModel::Record> Records(const List& errors) {
    std::vector<CEntryRowsModel::Record> records;
    records.reserve(errors.size());
    for (const CLogDetail* entry : errors)
        records.push_back({entry, 0.0f, ErrorType(*entry)});
    // Every row went in at the top: the list's last entry stands first.
    std::reverse(records.begin(), records.end());
    return records;
}
}  // namespace

CErrorPane::CErrorPane(const QFont& headerFont, QWidget* parent)
    : CEntryListPane(kLayout, {Field::Source, Field::Type, Field::Message},
                     {std::begin(kTypeNames), std::end(kTypeNames)}, headerFont, parent) {}

void CErrorPane::Fill(const std::vector<CLogDetail*>& errors, std::uint32_t format) {
    Show(Records(errors), format);
}

void CErrorPane::Fill(const FrontList<CLogDetail*>& errors, std::uint32_t format) {
    Show(Records(errors), format);
}

}  // namespace sondar::gui
