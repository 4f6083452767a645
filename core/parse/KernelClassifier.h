#pragma once
// Sorts a kernel log message into its entry kind by a fixed, ordered list of rules.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/LogDetail.h"
#include "parse/WordRules.h"

namespace sondar {

class CLogModel;

Classification ClassifyKernelMessage(std::string_view message);

// The ">>>Beginning ER:" / "<<<Finished  ER:" rule for a message whose first
// word is "RT:", shared with JAS logs.
Classification ClassifyEventRule(std::string_view message);

// Sets m_sqlVerb and m_sqlTable of an SqlStatement entry; other kinds are untouched.
// The table is interned in the model that holds the entry.
void ParseSqlStatement(CLogModel& model, CLogDetail* entry);

// The verb and table part of a statement, as ParseSqlStatement reads them.
struct SqlParts {
    std::uint8_t verb = 0;
    std::string_view table;  // a piece of the statement
};
SqlParts SplitSqlStatement(std::string_view statement);

}  // namespace sondar
