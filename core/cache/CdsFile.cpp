/*
 * Converts a member list to and from the bytes of a definition file. WriteCds emits a count and
 * then, for each member, a class tag, two flags, three numbers and two strings; ReadCds takes the
 * same fields in the same order, so the two must change together. The reading functions share one
 * Reader, which holds the position and the first error, and each returns false to stop its caller.
 * ReadCds fills a local structure and assigns it to the caller's only after the last byte is
 * accounted for. LoadCdsFile and SaveCdsFile add the file access around them.
 */
#include "cache/CdsFile.h"

#include <memory>
#include <optional>

#include "platform/Directory.h"
#include "platform/WholeFile.h"
#include "text/Cp1252.h"

namespace sondar {
namespace {

constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kFirstClassTag = 0x8001;  // the class stored first
constexpr std::uint16_t kClassTagBit = 0x8000;
constexpr std::uint16_t kSchema = 1;
constexpr std::string_view kClassName = "CMember";
constexpr std::uint8_t kLongLength = 0xFF;
constexpr std::uint16_t kWideMark = 0xFFFE;
constexpr std::uint16_t kWideLongLength = 0xFFFF;
// Tag, two flags, three numbers and two empty strings: the least a member takes.
constexpr std::uint64_t kMinMemberBytes = 2 + 1 + 1 + 3 * 4 + 1 + 1;

// Collects little-endian output in one string. The wider writers are built from the narrower ones,
// low half first, so the byte order does not depend on the machine.
class Writer {
public:
    void U8(std::uint8_t v) { m_bytes.push_back(static_cast<char>(v)); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void Bytes(std::string_view b) { m_bytes.append(b); }

    void String(const std::u16string& text) {
        // The mark comes out as FF FE FF, followed by the length in UTF-16 units and the units
        // themselves: "AB" is FF FE FF 02 41 00 42 00.
        U8(kLongLength);
        U16(kWideMark);
        const std::size_t n = text.size();
        // The length takes the shortest form that can hold it. A value of all ones in one form
        // announces the next wider one, so 255 itself no longer fits the byte: 254 is FE, 300 is
        // FF 2C 01.
        if (n < kLongLength) {
            U8(static_cast<std::uint8_t>(n));
        } else {
            U8(kLongLength);
            if (n < kWideMark) {
                U16(static_cast<std::uint16_t>(n));
            } else {
                U16(kWideLongLength);
                U32(static_cast<std::uint32_t>(n));
            }
        }
        for (char16_t c : text)
            U16(c);
    }

    std::string Take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// Reads little-endian values, failing with a message once the bytes run out.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    // Take never moves m_pos past the end, so this subtraction cannot wrap.
    std::uint64_t Left() const { return m_bytes.size() - m_pos; }
    std::uint64_t Pos() const { return m_pos; }
    const std::string& Error() const { return m_error; }
    bool Failed() const { return !m_error.empty(); }

    bool Fail(const std::string& what) {
        // The first failure is kept, since later ones may only follow from it. The position is
        // that of the read that failed, because Take advances only on success. The constant false
        // lets callers write "return in.Fail(...)".
        if (m_error.empty()) m_error = what + " (at byte " + std::to_string(m_pos) + ")";
        return false;
    }

    bool Take(std::uint64_t n, std::string_view& out, const char* what) {
        // Comparing with what is left, rather than adding n to the position, cannot overflow for
        // any n.
        if (n > Left()) return Fail(std::string("the file ends inside ") + what);
        out = m_bytes.substr(m_pos, n);
        m_pos += n;
        return true;
    }
    bool U8(std::uint8_t& v, const char* what) {
        std::string_view b;
        if (!Take(1, b, what)) return false;
        v = static_cast<std::uint8_t>(b[0]);
        return true;
    }
    bool U16(std::uint16_t& v, const char* what) {
        std::string_view b;
        if (!Take(2, b, what)) return false;
        v = static_cast<std::uint16_t>(Byte(b, 0) | Byte(b, 1) << 8);
        return true;
    }
    bool U32(std::uint32_t& v, const char* what) {
        std::string_view b;
        if (!Take(4, b, what)) return false;
        v = Byte(b, 0) | Byte(b, 1) << 8 | Byte(b, 2) << 16 | std::uint32_t{Byte(b, 3)} << 24;
        return true;
    }
    bool I32(std::int32_t& v, const char* what) {
        std::uint32_t u = 0;
        if (!U32(u, what)) return false;
        v = static_cast<std::int32_t>(u);
        return true;
    }

    // A string with or without the UTF-16 mark; its length is checked
    // against the bytes left before anything is allocated.
    bool String(std::u16string& out, const char* what) {
        bool wide = false;
        std::uint64_t length = 0;
        std::uint8_t b = 0;
        std::uint16_t w = 0;
        if (!U8(b, what)) return false;
        // A first byte below FF is itself the length of a string with one byte per character. FF
        // means that a 16-bit value follows, which is either the UTF-16 mark or a longer length.
        if (b < kLongLength) {
            length = b;
        } else {
            if (!U16(w, what)) return false;
            if (w == kWideMark) {
                wide = true;
                if (!U8(b, what)) return false;
                if (b < kLongLength) {
                    length = b;
                } else {
                    if (!U16(w, what)) return false;
                }
            }
            // Both kinds of string meet here: b is still FF only when a longer length was
            // announced, and w then holds its 16-bit form, reread after the mark for a wide
            // string.
            if (b == kLongLength) {
                if (w < kWideLongLength) {
                    length = w;
                } else {
                    std::uint32_t d = 0;
                    if (!U32(d, what)) return false;
                    length = d;
                }
            }
        }
        // The length has at most 32 bits, so doubling it in 64 bits cannot overflow.
        const std::uint64_t size = wide ? length * 2 : length;
        if (size > Left())
            return Fail(std::string(what) + " of " + std::to_string(length) +
                        " characters runs past the end of the file");
        std::string_view chars;
        // Cannot fail, as the size was compared with the bytes left just above.
        Take(size, chars, what);
        if (!wide) {
            out = ToUtf16(chars);
            return true;
        }
        out.resize(length);
        for (std::uint64_t i = 0; i < length; ++i)
            out[i] = static_cast<char16_t>(Byte(chars, 2 * i) | Byte(chars, 2 * i + 1) << 8);
        return true;
    }

private:
    static std::uint32_t Byte(std::string_view b, std::size_t i) {
        // Going through unsigned char keeps bytes from 80 up from being sign-extended, which would
        // set the higher bits of the values assembled from them.
        return static_cast<unsigned char>(b[i]);
    }

    std::string_view m_bytes;
    std::uint64_t m_pos = 0;
    std::string m_error;
};

std::string MemberText(std::size_t index) {
    return "member " + std::to_string(index + 1);
}

// The class tag before member `index`: the full class header before the
// first, the back-reference to it before every later one.
bool ReadClassTag(Reader& in, std::size_t index) {
    std::uint16_t tag = 0;
    if (!in.U16(tag, "a class tag")) return false;
    // From the second member on, only the back-reference is accepted. For the first, only the full
    // header is, because no class has been stored yet that a tag could refer to.
    if (index > 0) {
        if (tag == kFirstClassTag) return true;
        if (tag == kNewClassTag)
            return in.Fail("a second class header before " + MemberText(index));
    } else if (tag == kNewClassTag) {
        std::uint16_t schema = 0;
        std::uint16_t length = 0;
        std::string_view name;
        if (!in.U16(schema, "the class header")) return false;
        if (schema != kSchema)
            return in.Fail("schema " + std::to_string(schema) + " of the member class, not 1");
        if (!in.U16(length, "the class header") || !in.Take(length, name, "the class name"))
            return false;
        if (name != kClassName)
            return in.Fail("the class is \"" + std::string(name) + "\", not CMember");
        return true;
    }
    // Zero has to be tested first, since it also lacks the class bit and would otherwise be
    // reported as a reference to an earlier object.
    if (tag == 0) return in.Fail(MemberText(index) + " is absent (a null object)");
    if ((tag & kClassTagBit) == 0)
        return in.Fail(MemberText(index) + " refers back to an earlier object");
    return in.Fail(MemberText(index) + " names a class that was not stored");
}

bool ReadMember(Reader& in, std::size_t index, CMember& m) {
    std::uint8_t pointer = 0;
    std::uint8_t isUnsigned = 0;
    // The || chain runs left to right and stops at the first failure, so the order of the calls is
    // the order of the fields in the file. The type code and both sizes are taken as they come,
    // negative ones included; CheckedRecordSize and MemberBytes deal with negative sizes later.
    if (!ReadClassTag(in, index) || !in.U8(pointer, "a member's flags") ||
        !in.U8(isUnsigned, "a member's flags") || !in.I32(m.m_typeCode, "a member's numbers") ||
        !in.I32(m.m_arrayLength, "a member's numbers") ||
        !in.I32(m.m_elementSize, "a member's numbers") || !in.String(m.m_name, "a member name") ||
        !in.String(m.m_typeName, "a type name"))
        return false;
    // Any nonzero flag byte counts as set; WriteCds writes it back as 1.
    m.m_pointer = pointer != 0;
    m.m_unsigned = isUnsigned != 0;
    return true;
}

}  // namespace

std::string WriteCds(const CCacheDS& structure) {
    Writer out;
    const std::size_t count = structure.Count();
    // FFFF is the escape to a 32-bit count, so 65534 is the largest count stored in two bytes. An
    // empty structure is just 00 00.
    if (count < kNewClassTag) {
        out.U16(static_cast<std::uint16_t>(count));
    } else {
        out.U16(kNewClassTag);
        out.U32(static_cast<std::uint32_t>(count));
    }
    bool first = true;
    for (const CMember& m : structure.Members()) {
        // The first member carries the 13-byte class header, FF FF 01 00 07 00 and "CMember"; the
        // later ones carry the two-byte tag 01 80.
        if (first) {
            out.U16(kNewClassTag);
            out.U16(kSchema);
            out.U16(static_cast<std::uint16_t>(kClassName.size()));
            out.Bytes(kClassName);
            first = false;
        } else {
            out.U16(kFirstClassTag);
        }
        out.U8(m.m_pointer ? 1 : 0);
        out.U8(m.m_unsigned ? 1 : 0);
        out.I32(m.m_typeCode);
        out.I32(m.m_arrayLength);
        out.I32(m.m_elementSize);
        out.String(m.m_name);
        out.String(m.m_typeName);
    }
    return out.Take();
}

bool ReadCds(std::string_view bytes, CCacheDS& structure, std::string& error) {
    Reader in(bytes);
    std::uint16_t shortCount = 0;
    std::uint64_t count = 0;
    if (!in.U16(shortCount, "the member count")) {
        error = in.Error();
        return false;
    }
    count = shortCount;
    std::uint32_t longCount = 0;
    if (shortCount == kNewClassTag) {
        if (!in.U32(longCount, "the member count")) {
            error = in.Error();
            return false;
        }
        count = longCount;
    }
    // Rejects an impossible count before the loop starts. With 18 bytes as the least per member,
    // 40 bytes left allow at most 2 members. Dividing avoids a product that might overflow.
    if (count > in.Left() / kMinMemberBytes) {
        in.Fail(std::to_string(count) + " members declared, but only " + std::to_string(in.Left()) +
                " bytes follow");
        error = in.Error();
        return false;
    }
    CCacheDS read;
    for (std::size_t i = 0; i < count; ++i) {
        CMember member;
        if (!ReadMember(in, i, member)) {
            error = in.Error();
            return false;
        }
        read.Append(std::move(member));
    }
    // Leftover bytes make the whole file invalid, even though every member was read.
    if (in.Left() != 0) {
        in.Fail(std::to_string(in.Left()) + " bytes after the last member");
        error = in.Error();
        return false;
    }
    structure = std::move(read);
    return true;
}

bool LoadCdsFile(const std::string& path, CCacheDS& structure, std::string& error) {
    // Only a regular file is read, so a FIFO or a device named here cannot hang the dialog.
    std::string bytes;
    bool missing = false;
    // Kept apart from error so that the final message can put the path in front of it.
    std::string reason;
    if (!platform::ReadFileWhole(path, bytes, missing, error, kMaxCdsBytes)) return false;
    if (!ReadCds(bytes, structure, reason)) {
        error = path + ": not a cache definition file: " + reason;
        return false;
    }
    return true;
}

bool SaveCdsFile(const std::string& path, const CCacheDS& structure, std::string& error) {
    return platform::WriteFileWhole(path, WriteCds(structure), error);
}

}  // namespace sondar
