#pragma once
// Memory for the model's big blocks that are written once and kept while the
// model lives: the entries read by a job, the blocks of a text arena. Each
// thread cuts its blocks from a 32 MiB mapping of its own, so the blocks never
// grow a malloc heap (an mprotect per step, under the lock every page fault
// of the process takes too), and a mapping goes back to the system whole with
// its last block.

#include <cstddef>
#include <new>

namespace sondar::platform {

// A block of at least `bytes` (64-byte aligned); throws std::bad_alloc.
void* AllocateModelBlock(std::size_t bytes);
// Gives back a block from AllocateModelBlock, from any thread. With its size,
// a big block's pages go back to the system at once even while the thread
// that cut it still cuts others from the same mapping.
void FreeModelBlock(void* block, std::size_t bytes = 0) noexcept;
// For a process about to end: drops the pages of every block there is, on up
// to `threads` threads at once, where the exit would drop them on one. The
// blocks may still be freed, but they read as zeros from then on.
void DiscardModelBlocks(unsigned threads);
// While one lives, model memory is filled in bulk, as a threaded kernel load
// fills it: the malloc heaps of the threads are made usable 64 MiB at a time
// instead of page by page (each step an mprotect under the lock of the
// process' memory map, which every population of a block waits for too), and
// each new block's pages are made present in one call instead of one fault
// each. A heap keeps up to 64 MiB of what is freed at its top meanwhile.
class BulkFill {
public:
    BulkFill();
    ~BulkFill();
    BulkFill(const BulkFill&) = delete;
    BulkFill& operator=(const BulkFill&) = delete;
};
// Bytes of the mappings the blocks are cut from (the blocks' pages that were
// dropped included).
std::size_t ModelMemoryMapped();

// The standard allocator interface over the model blocks.
template <class T>
struct ModelAllocator {
    using value_type = T;
    ModelAllocator() = default;
    template <class U>
    ModelAllocator(const ModelAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateModelBlock(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeModelBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const ModelAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace sondar::platform
