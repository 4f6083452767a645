#pragma once
// The agent's wire protocol: one request and one reply per connection, each a
// 16-byte header followed by a body of at most kMaxBody bytes. All numbers are
// little-endian; text is a 16-bit unit count followed by UTF-16LE units.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sondar::agent {

constexpr std::uint32_t kWireMagic = 0x47415353;  // "SSAG" on the wire
constexpr std::uint16_t kWireVersion = 1;
constexpr std::size_t kHeaderSize = 16;
constexpr std::uint32_t kMaxBody = 64 * 1024;

enum class Op : std::uint16_t {
    ReadDebug = 1,    // reply: i32 tracing, text debug file
    ToggleTrace = 2,  // reply: i32 tracing after the toggle
    ReadSignOn = 3,   // reply: text user, text environment
    ClearCaches = 4,  // reply: empty
    CacheCheck = 5,   // request: u64 handle; reply: empty, status tells
    CacheFetch = 6,   // request: u64 handle, u64 cursor; reply: u64 cursor, u32 size, bytes
    // request: u64 handle, u64 cursor, u32 max records;
    // reply: u64 cursor, u32 count, u32 record size, count records
    CacheFetchBatch = 7,
};

// Bytes of a batch reply before its records: cursor, count and record size.
constexpr std::uint32_t kBatchPrefix = 16;

// Status of a reply: anything but Ok means the process refused the request.
enum class Status : std::int32_t { Ok = 0, UnknownCache = 1, BadRequest = 2 };

struct Frame {
    std::uint16_t op = 0;
    std::int32_t status = 0;
    std::vector<std::uint8_t> body;
};

// The header of `frame` then its body, ready to send.
std::vector<std::uint8_t> Encode(const Frame& frame);
// The header alone, for a body sent from where it is.
void EncodeHeader(const Frame& frame, std::uint8_t* header);

enum class HeaderCheck { Ok, BadMagic, BadVersion, TooLarge };
// Reads a header; on Ok `frame` has op and status and `bodySize` its length.
HeaderCheck DecodeHeader(const std::uint8_t* header, Frame& frame, std::uint32_t& bodySize);

class BodyWriter {
public:
    void U32(std::uint32_t v);
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void U64(std::uint64_t v);
    // A text of at most 0xFFFF units; longer text is cut there.
    void Text(const std::u16string& text);
    void Bytes(const std::uint8_t* data, std::size_t size);
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Reads a body; any read past its end sets the failed flag and yields zeros.
class BodyReader {
public:
    explicit BodyReader(const std::vector<std::uint8_t>& body) : m_body(body) {}
    std::uint32_t U32();
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::uint64_t U64();
    std::u16string Text();
    // A view of the next `size` bytes; null when fewer are left.
    const std::uint8_t* Bytes(std::size_t size);
    bool Failed() const { return m_failed; }
    // True when the body was read to its end and nothing failed.
    bool Done() const { return !m_failed && m_pos == m_body.size(); }

private:
    bool Take(std::size_t size);

    const std::vector<std::uint8_t>& m_body;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

}  // namespace sondar::agent
