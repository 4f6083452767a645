#pragma once
// A comparison of two logs as text tables or as JSON.

#include <string>

#include "analysis/LogComparison.h"
#include "export/JsonWriter.h"
#include "export/Output.h"
#include "model/CompareScope.h"

namespace sondar::cli {

struct CliOptions;

// One side as the output names it.
struct ComparedLog {
    std::string path;  // as given, in the file system's bytes
    ComparedNode node;
};

void WriteComparisonText(const CLogComparison& comparison, const ComparedLog& a,
                         const ComparedLog& b, const CliOptions& options, Output& out);
void WriteComparisonJson(const CLogComparison& comparison, const ComparedLog& a,
                         const ComparedLog& b, const CliOptions& options, JsonWriter& json);

}  // namespace sondar::cli
