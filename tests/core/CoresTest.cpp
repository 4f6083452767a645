#include <gtest/gtest.h>
#include <sched.h>

#include "platform/Cores.h"

namespace sondar {
namespace {

// A process started under `taskset -c 0,1` must plan for two cores, not for
// every core of the machine.
TEST(Cores, FollowTheAffinityOfTheProcess) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(platform::UsableCores(), static_cast<unsigned>(CPU_COUNT(&all)));

    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned pinned = platform::UsableCores();
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_EQ(pinned, 1u);
}

}  // namespace
}  // namespace sondar
