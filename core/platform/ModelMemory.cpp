#include "platform/ModelMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SONDAR_MODEL_MEMORY_FROM_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SONDAR_MODEL_MEMORY_FROM_MALLOC 1
#endif
#endif

namespace sondar::platform {

#ifdef SONDAR_MODEL_MEMORY_FROM_MALLOC

// Under the address sanitizer the blocks are its own, so it still sees a
// write past one and a block never given back.
void* AllocateModelBlock(std::size_t bytes) {
    return ::operator new(std::max<std::size_t>(bytes, 1), std::align_val_t(64));
}
void FreeModelBlock(void* block, std::size_t) noexcept {
    ::operator delete(block, std::align_val_t(64));
}
void DiscardModelBlocks(unsigned) {}
BulkFill::BulkFill() = default;
BulkFill::~BulkFill() = default;
std::size_t ModelMemoryMapped() {
    return 0;
}

#else

namespace {

constexpr std::size_t kRegion = std::size_t{32} << 20;  // a thread's mapping, aligned to its size
constexpr std::size_t kOwnMapping = kRegion / 4;        // a bigger block gets a mapping of its own
constexpr std::size_t kAlign = 64;
constexpr std::size_t kDropFrom = 256 << 10;  // a freed block this big drops its pages
// A block this big is populated: a job's entries, a reading thread's message
// block. Smaller ones (an analysis' labels, a pool's first texts) are often
// filled only in part, and fault their pages in as they are written.
constexpr std::size_t kPopulateFrom = 256 << 10;

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

// On the first page of every mapping, which no block shares: a block's
// mapping is found by rounding its address down to kRegion.
struct alignas(kAlign) Region {
    // Live blocks, plus one while a thread still cuts blocks from it.
    std::atomic<std::size_t> refs{1};
    std::atomic<bool> cut{true};  // a thread still cuts blocks from it
    std::size_t bytes = 0;
    Region* prev = nullptr;
    Region* next = nullptr;
};

// Every mapping, so DiscardModelBlocks finds them; held while one is made,
// unmapped or discarded.
std::mutex g_mutex;
Region* g_regions = nullptr;
std::size_t g_mapped = 0;
std::atomic<bool> g_populate{false};
bool g_canPopulate = true;
unsigned g_bulkFills = 0;

std::size_t PageSize() {
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

std::size_t RoundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

// A mapping of `bytes` (a multiple of the page size) aligned to kRegion.
Region* NewRegion(std::size_t bytes) {
    void* raw =
        mmap(nullptr, bytes + kRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto from = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = RoundUp(from, kRegion);
    if (start > from) munmap(raw, start - from);
    const std::uintptr_t end = start + bytes;
    if (from + bytes + kRegion > end)
        munmap(reinterpret_cast<void*>(end), from + bytes + kRegion - end);
    auto* region = new (reinterpret_cast<void*>(start)) Region;
    region->bytes = bytes;
    std::lock_guard lock(g_mutex);
    region->next = g_regions;
    if (g_regions != nullptr) g_regions->prev = region;
    g_regions = region;
    g_mapped += bytes;
    return region;
}

void Release(Region* region) noexcept {
    if (region->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    std::lock_guard lock(g_mutex);
    if (region->prev != nullptr) region->prev->next = region->next;
    if (region->next != nullptr) region->next->prev = region->prev;
    if (g_regions == region) g_regions = region->next;
    g_mapped -= region->bytes;
    munmap(region, region->bytes);
}

// The cutting thread is done with the mapping: it goes with its last block.
void LetGo(Region* region) noexcept {
    region->cut.store(false, std::memory_order_relaxed);
    Release(region);
}

// The pages of a block about to be filled, present in one call; a kernel
// without the call faults them in one by one as before.
void Populate(char* p, std::size_t n) {
    if (n < kPopulateFrom || !g_populate.load(std::memory_order_relaxed)) return;
    const std::size_t page = PageSize();
    const auto from = reinterpret_cast<std::uintptr_t>(p) / page * page;
    const std::uintptr_t to = RoundUp(reinterpret_cast<std::uintptr_t>(p) + n, page);
    if (madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0 &&
        errno == EINVAL) {
        std::lock_guard lock(g_mutex);
        g_canPopulate = false;
        g_populate.store(false, std::memory_order_relaxed);
    }
}

// glibc's own top pad, given back when the last bulk fill ends.
constexpr int kUsualTopPad = 128 << 10;
constexpr int kBulkTopPad = 64 << 20;

void SetTopPad(int bytes) {
#ifdef M_TOP_PAD
    mallopt(M_TOP_PAD, bytes);
#else
    (void)bytes;
#endif
}

// The mapping this thread cuts its blocks from; let go when the thread ends.
struct Cutter {
    Region* region = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    Cutter() = default;
    Cutter(const Cutter&) = delete;
    Cutter& operator=(const Cutter&) = delete;
    ~Cutter() {
        if (region != nullptr) LetGo(region);
    }
};
thread_local Cutter t_cutter;

}  // namespace

BulkFill::BulkFill() {
    std::lock_guard lock(g_mutex);
    if (g_bulkFills++ > 0) return;
    SetTopPad(kBulkTopPad);
    g_populate.store(g_canPopulate, std::memory_order_relaxed);
}

BulkFill::~BulkFill() {
    std::lock_guard lock(g_mutex);
    if (--g_bulkFills > 0) return;
    g_populate.store(false, std::memory_order_relaxed);
    SetTopPad(kUsualTopPad);
}

void* AllocateModelBlock(std::size_t bytes) {
    if (bytes > (std::size_t{1} << 46)) throw std::bad_alloc();
    const std::size_t n = RoundUp(std::max<std::size_t>(bytes, 1), kAlign);
    char* p;
    if (n > kOwnMapping) {
        Region* region = NewRegion(PageSize() + RoundUp(n, PageSize()));
        region->cut.store(false, std::memory_order_relaxed);  // its one reference is the block's
        p = reinterpret_cast<char*>(region) + PageSize();
    } else {
        Cutter& cutter = t_cutter;
        if (cutter.region == nullptr || static_cast<std::size_t>(cutter.end - cutter.next) < n) {
            Region* region = NewRegion(kRegion);
            if (cutter.region != nullptr) LetGo(cutter.region);
            cutter.region = region;
            cutter.next = reinterpret_cast<char*>(region) + PageSize();
            cutter.end = reinterpret_cast<char*>(region) + kRegion;
        }
        p = cutter.next;
        cutter.next += n;
        cutter.region->refs.fetch_add(1, std::memory_order_relaxed);
    }
    Populate(p, n);
    return p;
}

void FreeModelBlock(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    auto* region = reinterpret_cast<Region*>(at / kRegion * kRegion);
    // A mapping still cut from may live long after this block: its whole
    // pages go now (those it shares with its neighbours stay).
    if (bytes >= kDropFrom && region->cut.load(std::memory_order_relaxed)) {
        const std::size_t page = PageSize();
        const std::uintptr_t from = RoundUp(at, page);
        const std::uintptr_t to = (at + bytes) / page * page;
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    }
    Release(region);
}

void DiscardModelBlocks(unsigned threads) {
    std::lock_guard lock(g_mutex);
    // Each mapping's first page, its header alone, stays: a block can still be freed.
    const std::size_t page = PageSize();
    std::vector<Region*> regions;
    for (Region* r = g_regions; r != nullptr; r = r->next)
        regions.push_back(r);
    auto discard = [&](std::size_t first, std::size_t step) {
        for (std::size_t i = first; i < regions.size(); i += step)
            madvise(reinterpret_cast<char*>(regions[i]) + page, regions[i]->bytes - page,
                    MADV_DONTNEED);
    };
    const std::size_t n = std::clamp<std::size_t>(threads, 1, regions.size() / 2 + 1);
    std::vector<std::thread> helpers;
    try {
        for (std::size_t k = 1; k < n; ++k)
            helpers.emplace_back(discard, k, n);
    } catch (const std::system_error&) {
        // The mappings of the helpers that did not start are left to the exit.
    }
    discard(0, n);
    for (std::thread& t : helpers)
        t.join();
}

std::size_t ModelMemoryMapped() {
    std::lock_guard lock(g_mutex);
    return g_mapped;
}

#endif

}  // namespace sondar::platform
