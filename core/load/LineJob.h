#pragma once
// The unit of work of a threaded kernel load: a run of whole raw lines, read
// into entries on a worker thread, filed in file order on the calling one.

#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/BSFNAnalysis.h"
#include "base/LogDetail.h"
#include "base/TextStore.h"
#include "load/MessageStore.h"
#include "load/SharedPools.h"
#include "model/EntryList.h"
#include "parse/KernelLine.h"

namespace sondar {

// Leaves new elements uninitialised: a buffer grown to be read into need
// not be zeroed first.
template <class T>
struct UninitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitAllocator<U>;
    };
    UninitAllocator() = default;
    template <class U>
    UninitAllocator(const UninitAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using ByteBuffer = std::vector<char, UninitAllocator<char>>;

// The entries of one process in a job, in file order.
struct ProcessGroup {
    std::uint32_t pid = 0;
    std::vector<CLogDetail*> entries;
    // The keys of its calls and returns, in order, read while their lines were
    // at hand, with the names interned: the filing compares no message text.
    std::vector<CBSFNAnalysis::Key> keys;
};

// A run of whole raw lines and the entries read from them, complete but for
// their position in the document. Jobs are used again, so their buffers are
// allocated once per load.
struct LineJob {
    SharedPools* pools = nullptr;
    ByteBuffer bytes;
    std::uint64_t endOffset = 0;          // bytes of the file read up to the end of this job
    KernelLineState assumed;              // the state the lines were read with
    KernelLineState result;               // the state after them
    bool styleSeen = false;               // a line had a separator
    std::vector<std::string_view> lines;  // the raw lines in `bytes`
    std::vector<std::size_t> ubeMarks;    // where in `bytes` each "--UBE--" starts
    EntryVector entries;
    std::vector<ProcessGroup> groups;  // in order of each process' first line
    // Past this many groups, each process' group is found by its pid here.
    static constexpr std::size_t kWalkedGroups = 16;
    std::unordered_map<std::uint32_t, std::size_t> groupIndex;
    PoolCache cache;  // kept from job to job: the texts stay in the model
    std::exception_ptr error;
    bool done = false;

    // Gives the buffers back when the job will not be filled again.
    void Release() {
        ByteBuffer().swap(bytes);
        std::vector<std::string_view>().swap(lines);
        std::vector<std::size_t>().swap(ubeMarks);
        std::vector<ProcessGroup>().swap(groups);
        std::unordered_map<std::uint32_t, std::size_t>().swap(groupIndex);
    }
    void Reset() {
        bytes.clear();
        styleSeen = false;
        entries = {};
        groups.clear();
        groupIndex.clear();
        error = nullptr;
        done = false;
    }
};

// Reads the job's lines into entries; their messages go to `messages`.
void ReadLineJob(LineJob& job, MessageStore& messages);

}  // namespace sondar
