#pragma once
// The error type the Errors/Warnings list gives an error entry, by its kind
// and return value.

#include <cstdint>
#include <string_view>

#include "base/LogDetail.h"

namespace sondar {

enum class ErrorType : std::uint8_t { BsfnWarning, BsfnError, GbrError, Error };
constexpr std::size_t kErrorTypeCount = 4;

// A BSFN return with value 1 is a warning, with any other value an error; an
// ErrorLine is a "GBR Error"; every other entry on an error list an "ERROR".
ErrorType ErrorTypeOf(const CLogDetail& entry);
// "BSFN Warning", "BSFN Error", "GBR Error" or "ERROR".
std::string_view ErrorTypeName(ErrorType type);

}  // namespace sondar
