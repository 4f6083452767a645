#pragma once
// How many processors this process may run on.

namespace sondar::platform {

// The processors the process is allowed to use (its affinity, as `taskset`
// sets it), not every processor of the machine; at least 1.
unsigned UsableCores();

}  // namespace sondar::platform
