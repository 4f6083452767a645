#pragma once
// sondar-cli compare: loads two logs and prints what changed from A to B, as
// text tables or as one JSON object.

#include "CliOptions.h"

namespace sondar::cli {

// The exit status: 0 done, 1 a log could not be loaded or the two cannot be compared.
int RunCompare(const CliOptions& options);

}  // namespace sondar::cli
