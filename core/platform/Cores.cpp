/*
 * Counts the processors in the calling thread's affinity mask; if that fails, takes the hardware
 * count, or 1 when that is unknown.
 */
#include "platform/Cores.h"

#include <sched.h>

#include <thread>

namespace sondar::platform {

unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? all : 1;
}

}  // namespace sondar::platform
