#pragma once
// The text of one cache cell: a member's value decoded by its type.

#include <QString>

#include "MathNumeric.h"
#include "cache/Member.h"
#include "cache/ValueDecode.h"

namespace sondar::gui {

// `bytes` are the member's bytes in the record (MemberBytes): nothing beyond
// them is read, whatever the member's size or length says. `formatter` is the
// kernel's FormatMathNumeric, or null when it did not load.
QString FormatValue(const CMember& member, RecordBytes bytes, FormatMathNumericFn formatter);

}  // namespace sondar::gui
