#pragma once
// Where a log's bytes come from: an open file, or memory in tests and fuzzing.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sondar {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes; 0 at the end of the data, -1 on a read error.
    virtual long Read(char* buffer, std::size_t n) = 0;
    virtual bool Rewind() = 0;
    // The size when the read began (a running program may still append); 0
    // when the source cannot say (a pipe).
    virtual std::uint64_t Size() const = 0;
    // False for a source read once from start to end (a pipe, a FIFO, a device).
    virtual bool CanRewind() const { return true; }
    // True once a read found fewer bytes than Size() promised: another program
    // cut the file while it was read, and what came back is not the whole of it.
    virtual bool Changed() const { return false; }
};

// A source that cannot be rewound made rewindable for the start of a read:
// what is read is kept and read again after Rewind, until StopRecording; then
// the kept bytes are read once more and let go, and the rest comes straight
// from the source.
class ReplaySource final : public ByteSource {
public:
    explicit ReplaySource(std::unique_ptr<ByteSource> source) : m_source(std::move(source)) {}
    long Read(char* buffer, std::size_t n) override;
    // Back to the first byte; false once recording stopped.
    bool Rewind() override;
    std::uint64_t Size() const override { return m_source->Size(); }
    bool CanRewind() const override { return m_recording; }
    bool Changed() const override { return m_source->Changed(); }
    void StopRecording() { m_recording = false; }

private:
    std::unique_ptr<ByteSource> m_source;
    std::string m_kept;
    std::size_t m_pos = 0;  // next byte of m_kept to read
    bool m_recording = true;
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
