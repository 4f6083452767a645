#pragma once
// A part of a regular file mapped for reading in place of read(). Another
// program may cut the file while it is mapped: a page past the new end then
// reads as zeros instead of stopping the program, and the span says it was cut.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace sondar::platform {

class MappedSpan {
public:
    // The bytes [from, to) of the open file `fd`; null when it cannot be mapped.
    static std::unique_ptr<MappedSpan> Map(int fd, std::uint64_t from, std::uint64_t to);
    ~MappedSpan();
    MappedSpan(const MappedSpan&) = delete;
    MappedSpan& operator=(const MappedSpan&) = delete;

    std::string_view Bytes() const { return {m_base + m_skip, m_length - m_skip}; }
    // True once a page was touched that the file no longer had: from there on
    // the bytes are zeros, not the file's.
    bool Cut() const { return m_cut.load(std::memory_order_acquire); }

    // Whether regular files are mapped at all (set before a load starts).
    static bool Enabled();
    static void SetEnabled(bool on);

private:
    MappedSpan(char* base, std::size_t length, std::size_t skip)
        : m_base(base), m_length(length), m_skip(skip) {}

    char* m_base;          // page aligned
    std::size_t m_length;  // from m_base
    std::size_t m_skip;    // bytes before `from`
    std::atomic<bool> m_cut = false;
    int m_slot = -1;  // in the table the bus error handler looks in
};

}  // namespace sondar::platform
