#pragma once
// One member of a cache record layout: a name, one of the JDE and C data types
// the browser can decode, and an array length. Texts are UTF-16, as the
// definition files store them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sondar {

// The type codes stored in definition files; the numbers are fixed.
enum MemberType : std::int32_t {
    kTypeInt = 1,
    kTypeLong = 2,  // also "ID"
    kTypeShort = 3,
    kTypeByte = 4,  // no type word names it; only a file can hold it
    kTypeVoid = 5,
    kTypeChar = 6,
    kTypeJChar = 7,
    kTypeMathNumeric = 8,
    kTypeJdeDate = 9,
    kTypeBool = 10,
};

// What a pointer member takes in the record, whatever it points to.
constexpr std::int32_t kPointerSize = 4;

struct CMember {
    std::int32_t m_typeCode = 0;
    std::int32_t m_elementSize = 0;
    std::u16string m_name;
    std::int32_t m_arrayLength = 0;
    bool m_unsigned = false;
    bool m_pointer = false;
    std::u16string m_typeName;  // the type word as typed, less any "*"

    // The name from a declarator word: "szName[11]" names szName with length
    // 11; a length of 0 or one that is no number keeps the current length.
    void SetName(std::u16string_view word);
    // Marks the member as a pointer, which takes kPointerSize bytes.
    void MakePointer();
    // Element size times array length, in 64 bits so no layout can overflow it.
    std::int64_t ByteSize() const {
        return std::int64_t{m_elementSize} * std::int64_t{m_arrayLength};
    }

    bool operator==(const CMember&) const = default;
};

// The member a type word makes: its code and size from the type table, length
// 1, the word less its stars as type name, a pointer when the word held a "*".
// None when the word names no type (exact case). `modifier` "unsigned" sets
// the unsigned flag, as "ID" always does.
std::optional<CMember> CreateMember(std::u16string_view typeWord, std::u16string_view modifier);

}  // namespace sondar
