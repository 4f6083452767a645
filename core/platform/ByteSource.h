#pragma once
// Where a log's bytes come from: an open file, or memory in tests and fuzzing.

#include <cstddef>
#include <cstdint>
#include <string>

namespace sondar {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes; 0 at the end of the data, -1 on a read error.
    virtual long Read(char* buffer, std::size_t n) = 0;
    virtual bool Rewind() = 0;
    // The size when the read began (a running program may still append).
    virtual std::uint64_t Size() const = 0;
};

// A source over bytes held in memory.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string bytes) : m_bytes(std::move(bytes)) {}
    long Read(char* buffer, std::size_t n) override;
    bool Rewind() override {
        m_pos = 0;
        return true;
    }
    std::uint64_t Size() const override { return m_bytes.size(); }

private:
    std::string m_bytes;
    std::size_t m_pos = 0;
};

}  // namespace sondar
