/*
 * Sorts an entry into one of four error types by its kind and, for a function return, its value,
 * and supplies each type's label.
 */
#include "analysis/ErrorType.h"

namespace sondar {

ErrorType ErrorTypeOf(const CLogDetail& entry) {
    if (entry.m_kind == EntryKind::BsfnReturn)
        return entry.m_returnValue == 1 ? ErrorType::BsfnWarning : ErrorType::BsfnError;
    return entry.m_kind == EntryKind::ErrorLine ? ErrorType::GbrError : ErrorType::Error;
}

std::string_view ErrorTypeName(ErrorType type) {
    switch (type) {
        case ErrorType::BsfnWarning:
            return "BSFN Warning";
        case ErrorType::BsfnError:
            return "BSFN Error";
        case ErrorType::GbrError:
            return "GBR Error";
        // Leaves the switch for the return below, which also covers a value outside the enum.
        case ErrorType::Error:
            break;
    }
    return "ERROR";
}

}  // namespace sondar
