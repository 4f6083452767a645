// Every run of the agent tests gets its own runtime directory, so the
// simulators it starts never meet another run's endpoints.
#include <gtest/gtest.h>

#include "AgentTestSupport.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const sondar::agenttest::ScopedRuntimeDir runtime;
    return RUN_ALL_TESTS();
}
