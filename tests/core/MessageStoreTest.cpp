#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "load/MessageStore.h"

namespace sondar {
namespace {

TEST(MessageStore, StoresARepeatedMessageOnce) {
    MessageStore store;
    const Text first = store.Store("Exiting DBPerformRequest with Success");
    const Text other = store.Store("Entering JDB_InitUser with (MANUAL commit mode)");
    const Text again = store.Store("Exiting DBPerformRequest with Success");
    EXPECT_EQ(first.id(), again.id());
    EXPECT_NE(first.id(), other.id());
    EXPECT_EQ(again.view(), "Exiting DBPerformRequest with Success");
    EXPECT_TRUE(store.Store("").empty());
}

// Far more distinct messages than the store remembers: slots are taken over,
// and every text still reads back as it was stored.
TEST(MessageStore, EveryTextStaysExactWhenSlotsAreTakenOver) {
    MessageStore store;
    std::vector<std::pair<std::string, Text>> stored;
    for (int i = 0; i < 100000; ++i) {
        std::string m = "message " + std::to_string(i % 70000);
        stored.emplace_back(m, store.Store(m));
    }
    for (const auto& [message, text] : stored)
        ASSERT_EQ(text.view(), message);
}

}  // namespace
}  // namespace sondar
