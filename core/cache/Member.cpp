/*
 * Builds single members from the words of a declaration. CreateMember looks a type word up in
 * kTypeWords and fills in code, size and flags; SetName then takes the name and array length from
 * the declarator. MakePointer replaces the element size, so it has to run after the table's size
 * is set.
 */
#include "cache/Member.h"

#include <algorithm>
#include <array>
#include <limits>

namespace sondar {
namespace {

struct TypeWord {
    std::u16string_view m_word;
    std::int32_t m_code;
    std::int32_t m_size;
};

// Sizes are those in the record, not this machine's: "long" is 4 bytes even where the compiler's
// long is 8. Words may share a code, and m_typeName then tells them apart.
constexpr std::array<TypeWord, 11> kTypeWords = {{
    {u"int", kTypeInt, 4},
    {u"long", kTypeLong, 4},
    {u"ID", kTypeLong, 4},
    {u"short", kTypeShort, 2},
    {u"VOID", kTypeVoid, 8},
    {u"char", kTypeChar, 1},
    {u"JCHAR", kTypeJChar, 2},
    {u"MATH_NUMERIC", kTypeMathNumeric, 50},
    {u"JDEDATE", kTypeJdeDate, 6},
    {u"bool", kTypeBool, 4},
    {u"BOOL", kTypeBool, 4},
}};

bool IsSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// A decimal integer as the C library reads one: leading blanks, an optional
// sign, the digits up to the first other character; 0 when there are none.
// Values beyond 32 bits stop at the 32-bit limits.
std::int32_t ToInt(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Capping at 2147483648 after each digit keeps the next multiplication within 64 bits.
        // That value negated is exactly the lowest 32-bit integer, while the positive result is
        // cut by one more: "3000000000" gives 2147483647.
        if (value > kLimit) value = kLimit;
    }
    if (negative) return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(std::min(value, kLimit - 1));
}

}  // namespace

void CMember::SetName(std::u16string_view word) {
    const std::size_t open = word.find(u'[');
    if (open == std::u16string_view::npos) {
        m_name = word;
        return;
    }
    m_name = word.substr(0, open);
    const std::size_t close = word.find(u']', open + 1);
    // Without a closing bracket the name is still cut at "[", but the length stays.
    if (close == std::u16string_view::npos) return;
    const std::int32_t length = ToInt(word.substr(open + 1, close - open - 1));
    // A negative length is stored as given and makes ByteSize negative, which CheckedRecordSize
    // reports as an error.
    if (length != 0) m_arrayLength = length;
}

void CMember::MakePointer() {
    m_pointer = true;
    m_elementSize = kPointerSize;
}

std::optional<CMember> CreateMember(std::u16string_view typeWord, std::u16string_view modifier) {
    std::u16string word;
    bool star = false;
    for (char16_t c : typeWord) {
        if (c == u'*')
            star = true;
        else
            word.push_back(c);
    }
    for (const TypeWord& type : kTypeWords) {
        if (type.m_word != word) continue;
        CMember member;
        member.m_typeCode = type.m_code;
        member.m_elementSize = type.m_size;
        member.m_arrayLength = 1;
        member.m_unsigned = modifier == u"unsigned" || type.m_word == u"ID";
        member.m_typeName = std::move(word);
        if (star) member.MakePointer();
        return member;
    }
    // ParseStructure relies on this empty result to recognise words such as "unsigned" as
    // modifiers.
    return std::nullopt;
}

}  // namespace sondar
