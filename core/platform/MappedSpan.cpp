/*
 * Maps file ranges for reading and survives the file being shortened underneath them. Each span
 * claims a slot in a fixed global table and publishes its address range there. When a read faults,
 * the SIGBUS handler looks up the address in that table, puts a zero page in its place and sets
 * the span's cut flag. Slots are atomics because the handler may interrupt a thread anywhere and
 * so cannot take a lock.
 */
#include "platform/MappedSpan.h"

#include <csignal>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace sondar::platform {
namespace {

// The live spans, where the bus error handler finds them without a lock.
struct Slot {
    std::atomic<bool> used = false;
    std::atomic<std::uintptr_t> begin = 0;
    std::atomic<std::uintptr_t> end = 0;
    std::atomic<std::atomic<bool>*> cut = nullptr;
};
constexpr int kSlots = 1024;
Slot g_slots[kSlots];
struct sigaction g_previous {};
std::atomic<bool> g_enabled = true;

// A page of a span past the file's end reads as zeros from now on; any other
// bus error is the previous handler's.
void OnBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot& slot : g_slots) {
        if (!slot.used.load(std::memory_order_acquire)) continue;
        if (address < slot.begin.load(std::memory_order_acquire) ||
            address >= slot.end.load(std::memory_order_acquire))
            continue;
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        // The fault can be anywhere in a page, but MAP_FIXED needs its start: with 4,096-byte
        // pages, 0x5123 becomes 0x5000.
        void* at = reinterpret_cast<void*>(address / page * page);
        if (::mmap(at, page, PROT_READ, MAP_FIXED | MAP_ANONYMOUS | MAP_PRIVATE, -1, 0) ==
            MAP_FAILED)
            break;
        if (std::atomic<bool>* cut = slot.cut.load(std::memory_order_acquire))
            cut->store(true, std::memory_order_release);
        // Returning repeats the interrupted read, which now finds the zero page; the cut flag is
        // already set by then.
        return;
    }
    if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
        g_previous.sa_sigaction(signal, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
    } else {
        // What the program would have done without us: stop on the fault.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        ::sigemptyset(&fallback.sa_mask);
        ::sigaction(SIGBUS, &fallback, nullptr);
        ::raise(SIGBUS);
    }
}

void InstallHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previous);
    });
}

}  // namespace

std::unique_ptr<MappedSpan> MappedSpan::Map(int fd, std::uint64_t from, std::uint64_t to) {
    if (to <= from) return nullptr;
    InstallHandler();
    int slot = 0;
    // The exchange lets just one thread win a free slot, so concurrent calls need no lock. The
    // range is still empty at this point, so the handler matches nothing in it.
    for (; slot < kSlots; ++slot) {
        bool expected = false;
        if (g_slots[slot].used.compare_exchange_strong(expected, true)) break;
    }
    if (slot == kSlots) return nullptr;  // read instead
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    // For the range 5,000 to 9,000 and 4,096-byte pages, the mapping starts at 4,096 with length
    // 4,904, and Bytes() skips the first 904.
    const std::uint64_t start = from / page * page;
    const auto length = static_cast<std::size_t>(to - start);
    void* p = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(start));
    if (p == MAP_FAILED) {
        g_slots[slot].used.store(false, std::memory_order_release);
        return nullptr;
    }

    std::unique_ptr<MappedSpan> span(
        new MappedSpan(static_cast<char*>(p), length, static_cast<std::size_t>(from - start)));
    span->m_slot = slot;
    Slot& s = g_slots[slot];
    // The flag's address goes in before the range, so a fault that matches the range finds the
    // flag to set.
    s.cut.store(&span->m_cut, std::memory_order_release);
    s.begin.store(reinterpret_cast<std::uintptr_t>(p), std::memory_order_release);
    s.end.store(reinterpret_cast<std::uintptr_t>(p) + length, std::memory_order_release);
    return span;
}

MappedSpan::~MappedSpan() {
    Slot& s = g_slots[m_slot];
    // The range is emptied before unmapping, so the handler cannot put a page at addresses the
    // span no longer owns. The slot is released last, or a new span could claim it and have its
    // entries wiped here.
    s.begin.store(0, std::memory_order_release);
    s.end.store(0, std::memory_order_release);
    s.cut.store(nullptr, std::memory_order_release);
    ::munmap(m_base, m_length);
    s.used.store(false, std::memory_order_release);
}

bool MappedSpan::Enabled() {
    return g_enabled.load(std::memory_order_relaxed);
}

void MappedSpan::SetEnabled(bool on) {
    g_enabled.store(on, std::memory_order_relaxed);
}

}  // namespace sondar::platform
