#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "model/EntryList.h"
#include "platform/ModelMemory.h"

namespace sondar {
namespace {

using platform::AllocateModelBlock;
using platform::FreeModelBlock;
using platform::ModelMemoryMapped;

// Blocks cut on threads that have ended, as a load's reading threads leave them.
std::vector<void*> CutOnThreads(unsigned threads, std::size_t blocks, std::size_t bytes) {
    std::vector<std::vector<void*>> cut(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (std::size_t i = 0; i < blocks; ++i) {
                auto* p = static_cast<unsigned char*>(AllocateModelBlock(bytes));
                std::memset(p, static_cast<int>(t + 1), bytes);
                cut[t].push_back(p);
            }
        });
    for (std::thread& w : workers)
        w.join();
    std::vector<void*> all;
    for (auto& c : cut)
        all.insert(all.end(), c.begin(), c.end());
    return all;
}

// Under the address sanitizer the blocks come from operator new, and no
// mapping is counted.
bool FromMappings() {
    void* probe = AllocateModelBlock(64);
    const bool mapped = ModelMemoryMapped() > 0;
    FreeModelBlock(probe);
    return mapped;
}

bool Holds(const void* block, std::size_t bytes, unsigned char value) {
    const auto* p = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < bytes; ++i)
        if (p[i] != value) return false;
    return true;
}

// Blocks of every size class keep what was written into them while others are
// cut beside them, on several threads, and are aligned for any entry.
TEST(ModelMemory, BlocksAreAlignedAndApart) {
    struct Case {
        std::size_t bytes;
        std::size_t blocks;
    };
    // Small texts' blocks, a job's entries, a block that fills most of a
    // thread's mapping, and one that gets a mapping of its own.
    const Case cases[] = {{1, 200}, {4096, 50}, {720 * 1024, 60}, {9 << 20, 3}, {40 << 20, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::vector<void*> blocks = CutOnThreads(3, c.blocks, c.bytes);
        ASSERT_EQ(blocks.size(), 3 * c.blocks);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i]) % 64, 0u);
            EXPECT_TRUE(Holds(blocks[i], c.bytes, static_cast<unsigned char>(i / c.blocks + 1)));
        }
        for (void* b : blocks)
            FreeModelBlock(b);
    }
}

// A mapping goes back to the system with its last block, whichever thread
// frees it; the mapping a live thread still cuts from stays.
TEST(ModelMemory, MappingsGoBackWithTheirLastBlock) {
    if (!FromMappings()) GTEST_SKIP() << "the blocks come from operator new in this build";
    const std::size_t before = ModelMemoryMapped();
    std::vector<void*> blocks = CutOnThreads(4, 100, 512 * 1024);  // 50 MiB a thread
    EXPECT_GE(ModelMemoryMapped(), before + 4 * (std::size_t{50} << 20));
    // Freed in another order than cut, from a thread of their own.
    std::thread([&] {
        for (std::size_t i = 0; i < blocks.size(); i += 2)
            FreeModelBlock(blocks[i]);
        for (std::size_t i = 1; i < blocks.size(); i += 2)
            FreeModelBlock(blocks[i]);
    }).join();
    EXPECT_EQ(ModelMemoryMapped(), before);

    void* own = AllocateModelBlock(std::size_t{20} << 20);
    EXPECT_GE(ModelMemoryMapped(), before + (std::size_t{20} << 20));
    FreeModelBlock(own);
    EXPECT_EQ(ModelMemoryMapped(), before);
}

// How many of the pages wholly inside [p, p + bytes) are in memory.
std::size_t PagesIn(const void* p, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(p) + page - 1) / page * page;
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + bytes) / page * page;
    std::vector<unsigned char> in((to - from) / page);
    if (mincore(reinterpret_cast<void*>(from), to - from, in.data()) != 0) return 0;
    std::size_t n = 0;
    for (unsigned char c : in)
        n += c & 1;
    return n;
}

// A big block freed while its thread still cuts blocks from the same mapping
// gives its pages back at once; a small one waits for its mapping to go.
TEST(ModelMemory, BigBlocksFreedBeforeTheirMappingGiveTheirPagesBack) {
    if (!FromMappings()) GTEST_SKIP() << "the blocks come from operator new in this build";
    const std::size_t big = 1 << 20;
    void* keep = AllocateModelBlock(4096);  // the mapping stays with this thread
    void* block = AllocateModelBlock(big);
    std::memset(block, 1, big);
    const std::size_t inner = big / static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) - 1;
    ASSERT_GE(PagesIn(block, big), inner);
    FreeModelBlock(block, big);
    EXPECT_EQ(PagesIn(block, big), 0u);
    FreeModelBlock(keep, 4096);
}

// The discard before an exit empties every block, and the blocks can still be
// given back afterwards.
TEST(ModelMemory, DiscardedBlocksReadAsZerosAndCanBeFreed) {
    if (!FromMappings()) GTEST_SKIP() << "the blocks come from operator new in this build";
    const std::size_t before = ModelMemoryMapped();
    std::vector<void*> blocks = CutOnThreads(2, 40, 1 << 20);
    blocks.push_back(AllocateModelBlock(std::size_t{12} << 20));
    std::memset(blocks.back(), 7, std::size_t{12} << 20);
    platform::DiscardModelBlocks(3);
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
        EXPECT_TRUE(Holds(blocks[i], 1 << 20, 0));
    EXPECT_TRUE(Holds(blocks.back(), std::size_t{12} << 20, 0));
    for (void* b : blocks)
        FreeModelBlock(b);
    EXPECT_EQ(ModelMemoryMapped(), before);
}

// The entries' vectors over the blocks: grown, copied and handed to the list.
TEST(ModelMemory, EntryVectorsGrowAndMove) {
    EntryVector entries;
    for (std::uint32_t i = 0; i < 20000; ++i)
        entries.emplace_back().m_timeOfDay = i * 3;
    EntryVector copy = entries;
    EntryList list;
    list.Adopt(std::move(entries));
    ASSERT_EQ(list.size(), 20000u);
    ASSERT_EQ(copy.size(), 20000u);
    for (std::uint32_t i : {0u, 1u, 9999u, 19999u}) {
        EXPECT_EQ(list[i]->m_timeOfDay, i * 3);
        EXPECT_EQ(copy[i].m_timeOfDay, i * 3);
    }
}

}  // namespace
}  // namespace sondar
