/*
 * Runs one set of id sequences through a bare IdTable and then through a CProcess that holds
 * threads. Both tests build the ids with Ids(), add them in order and expect each lookup to give
 * back the insertion index. Ids just outside the sequence must stay unfound.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/IdTable.h"
#include "model/Process.h"
#include "shell/AnalysisSettings.h"

namespace sondar {
namespace {

// Ids as logs have them: small, dense, multiples of a page size, near the top.
std::vector<std::uint32_t> Ids(std::uint32_t count, std::uint32_t step, std::uint32_t first) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < count; ++i)
        ids.push_back(first + i * step);
    return ids;
}

// Describes count ids starting at first and spaced step apart, so {2, 1, 7} gives 7 and 8.
struct Shape {
    const char* name;
    std::uint32_t count, step, first;
};
const Shape kShapes[] = {
    {"one", 1, 1, 4242},
    {"two", 2, 1, 7},
    {"dense", 1000, 1, 0},
    {"multiples of 4096", 3000, 4096, 4096},
    {"near the top", 100, 1, 0xFFFFFF00u},
};

TEST(IdTable, FindsEveryIdAddedAndNoOther) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const std::vector<std::uint32_t> ids = Ids(shape.count, shape.step, shape.first);
        IdTable table;
        EXPECT_EQ(table.Find(shape.first), IdTable::kNone);
        for (std::uint32_t i = 0; i < ids.size(); ++i)
            table.Add(ids[i], i);
        EXPECT_EQ(table.size(), ids.size());
        for (std::uint32_t i = 0; i < ids.size(); ++i)
            ASSERT_EQ(table.Find(ids[i]), i);
        // One step past the last id: 4242 + 1 * 1 = 4243 for "one", and 0xFFFFFF64 for "near the
        // top", which still fits 32 bits.
        EXPECT_EQ(table.Find(shape.first + shape.count * shape.step), IdTable::kNone);
        // For "dense", first is 0, so this wraps to 0xFFFFFFFF, which must be absent too.
        EXPECT_EQ(table.Find(shape.first - 1), IdTable::kNone);
        table.Clear();
        EXPECT_EQ(table.Find(ids[0]), IdTable::kNone);
    }
}

// A process finds its threads by id however many it has, the first one
// without an index and the others through it as it grows.
TEST(IdTable, AProcessFindsItsThreads) {
    const AnalysisSettings settings;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const std::vector<std::uint32_t> ids = Ids(shape.count, shape.step, shape.first);
        CProcess process(1200, settings);
        for (std::uint32_t i = 0; i < ids.size(); ++i) {
            // Asked before each add, so a miss is also checked while the earlier threads are
            // present.
            EXPECT_EQ(process.FindThread(ids[i]), nullptr);
            auto thread = std::make_unique<CThread>(ids[i]);
            // The number records the insertion order, so the second loop can tell the right thread
            // from just any thread.
            thread->m_number = i;
            process.AddThread(std::move(thread));
        }
        for (std::uint32_t i = 0; i < ids.size(); ++i) {
            const CThread* found = process.FindThread(ids[i]);
            ASSERT_NE(found, nullptr);
            ASSERT_EQ(found->m_number, i);
        }
        EXPECT_EQ(process.FindThread(shape.first + shape.count * shape.step), nullptr);
    }
}

}  // namespace
}  // namespace sondar
