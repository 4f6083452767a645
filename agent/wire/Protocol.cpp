/*
 * Turns frames and body values into bytes and back, shifting byte by byte so the result does not
 * depend on the machine's own byte order. A sender fills a body with BodyWriter and Encode puts
 * the header in front; a receiver checks the header with DecodeHeader and then reads the body with
 * BodyReader. The body carries no field names or types, so reads must follow the order of the
 * writes.
 */
#include "Protocol.h"

#include <cstring>

namespace sondar::agent {
namespace {

// Bytes of `v` above the given count are dropped. For 0x1234 and two bytes it writes 34 12.
void PutLe(std::uint8_t* out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint64_t GetLe(const std::uint8_t* in, int bytes) {
    std::uint64_t v = 0;
    // Widened before the shift, because a byte promoted to int could not be shifted by 32 or more.
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return v;
}

}  // namespace

// The fields fill kHeaderSize exactly: 4 + 2 + 2 + 4 + 4 = 16 bytes. The caller keeps the body
// within kMaxBody, as DecodeHeader refuses a larger one.
void EncodeHeader(const Frame& frame, std::uint8_t* header) {
    PutLe(header, kWireMagic, 4);
    PutLe(header + 4, kWireVersion, 2);
    PutLe(header + 6, frame.op, 2);
    PutLe(header + 8, static_cast<std::uint32_t>(frame.status), 4);
    PutLe(header + 12, frame.body.size(), 4);
}

std::vector<std::uint8_t> Encode(const Frame& frame) {
    std::vector<std::uint8_t> out(kHeaderSize + frame.body.size());
    EncodeHeader(frame, out.data());
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!frame.body.empty())
        std::memcpy(out.data() + kHeaderSize, frame.body.data(), frame.body.size());
    return out;
}

// A wrong magic or version returns before `frame` and `bodySize` are touched. The limit is
// inclusive: 65536 bytes pass, 65537 are TooLarge.
HeaderCheck DecodeHeader(const std::uint8_t* header, Frame& frame, std::uint32_t& bodySize) {
    if (GetLe(header, 4) != kWireMagic) return HeaderCheck::BadMagic;
    if (GetLe(header + 4, 2) != kWireVersion) return HeaderCheck::BadVersion;
    frame.op = static_cast<std::uint16_t>(GetLe(header + 6, 2));
    frame.status = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLe(header + 8, 4)));
    bodySize = static_cast<std::uint32_t>(GetLe(header + 12, 4));
    return bodySize > kMaxBody ? HeaderCheck::TooLarge : HeaderCheck::Ok;
}

void BodyWriter::U32(std::uint32_t v) {
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + 4);
    PutLe(m_bytes.data() + at, v, 4);
}

void BodyWriter::U64(std::uint64_t v) {
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + 8);
    PutLe(m_bytes.data() + at, v, 8);
}

void BodyWriter::Text(const std::u16string& text) {
    // The count field has 16 bits, which sets the limit. The text "ab" becomes 02 00 61 00 62 00.
    const std::size_t units = text.size() < 0xFFFF ? text.size() : 0xFFFF;
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + 2 + 2 * units);
    PutLe(m_bytes.data() + at, units, 2);
    for (std::size_t i = 0; i < units; ++i)
        PutLe(m_bytes.data() + at + 2 + 2 * i, text[i], 2);
}

void BodyWriter::Bytes(const std::uint8_t* data, std::size_t size) {
    m_bytes.insert(m_bytes.end(), data, data + size);
}

// m_pos does not pass the body's size, so the subtraction cannot wrap, while m_pos + size could.
// It moves m_pos first, which is why the readers look back from it. After one failure later reads
// fail too, so a caller can check once at the end.
bool BodyReader::Take(std::size_t size) {
    if (m_failed || m_body.size() - m_pos < size) {
        m_failed = true;
        return false;
    }
    m_pos += size;
    return true;
}

std::uint32_t BodyReader::U32() {
    return Take(4) ? static_cast<std::uint32_t>(GetLe(m_body.data() + m_pos - 4, 4)) : 0;
}

std::uint64_t BodyReader::U64() {
    return Take(8) ? GetLe(m_body.data() + m_pos - 8, 8) : 0;
}

std::u16string BodyReader::Text() {
    if (!Take(2)) return {};
    const auto units = static_cast<std::size_t>(GetLe(m_body.data() + m_pos - 2, 2));
    // Checked before the string is allocated, so a count larger than the rest of the body costs no
    // memory.
    if (!Take(2 * units)) return {};
    std::u16string text(units, u'\0');
    const std::uint8_t* at = m_body.data() + m_pos - 2 * units;
    for (std::size_t i = 0; i < units; ++i)
        text[i] = static_cast<char16_t>(GetLe(at + 2 * i, 2));
    return text;
}

// The pointer leads into the caller's body and holds only while that vector lives unchanged.
const std::uint8_t* BodyReader::Bytes(std::size_t size) {
    return Take(size) ? m_body.data() + m_pos - size : nullptr;
}

}  // namespace sondar::agent
