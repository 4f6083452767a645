/*
 * Turns C declarations into an ordered list of record members and derives the record's size, the
 * byte offsets and the display rows from that list. ParseStructure strips comments, splits the
 * text at semicolons and then at blanks, and hands the words to CreateMember and SetName. Sums are
 * kept in 64 bits because members loaded from a definition file can hold any 32-bit numbers.
 * CheckedRecordSize is the step that narrows a total to 32 bits, after testing it against the
 * limits.
 */
#include "cache/CacheDS.h"

#include <algorithm>
#include <limits>

namespace sondar {
namespace {

std::u16string Decimal(std::int64_t value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

// a + b, stopping at the 64-bit limits: a file's sizes can be anything.
std::int64_t AddClamped(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // Addition overflows only when both operands have the same sign, so the sign of b alone tells
    // which limit was passed.
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

std::string Utf8Name(const std::u16string& name) {
    std::string out;
    for (char16_t c : name)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// The text with every "/*" ... "*/" cut, searching again from the start after
// each cut. An opening "/*" without an end is kept as text.
std::u16string WithoutComments(std::u16string_view text) {
    std::u16string out(text);
    for (;;) {
        const std::size_t open = out.find(u"/*");
        if (open == std::u16string::npos) break;
        const std::size_t close = out.find(u"*/", open + 2);
        if (close == std::u16string::npos) break;
        out.erase(open, close + 2 - open);
    }
    for (char16_t& c : out) {
        if (c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
    }
    return out;
}

// Calls `f` with every non-empty piece of `text` between `separator`s.
template <typename F>
void ForEachPiece(std::u16string_view text, char16_t separator, F&& f) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::u16string_view::npos) end = text.size();
        if (end > start) f(text.substr(start, end - start));
        // A piece that reaches the end of the text sets start to size + 1, which ends the loop.
        start = end + 1;
    }
}

}  // namespace

void CCacheDS::RemoveAt(std::size_t index) {
    if (index < m_members.size()) m_members.erase(m_members.begin() + std::ptrdiff_t(index));
}

void CCacheDS::ParseStructure(std::u16string_view text) {
    m_members.clear();
    const std::u16string clean = WithoutComments(text);
    ForEachPiece(clean, u';', [this](std::u16string_view statement) {
        // Lives for one statement, so a type word with no name after it adds no member.
        std::optional<CMember> pending;
        std::u16string modifier;
        ForEachPiece(statement, u' ', [&](std::u16string_view word) {
            if (!pending) {
                // A word that names no type is skipped but kept as the modifier for the next: in
                // "unsigned int n", "unsigned" yields nothing and "int" is then created as
                // unsigned.
                pending = CreateMember(word, modifier);
                modifier = word;
                return;
            }
            if (word.find(u'*') != std::u16string_view::npos) {
                pending->MakePointer();
                std::u16string rest;
                for (char16_t c : word) {
                    if (c != u'*') rest.push_back(c);
                }
                // A star standing alone, as in "char * p", has marked the pending member; the name
                // is still to come.
                if (rest.empty()) return;
                pending->SetName(rest);
            } else {
                pending->SetName(word);
            }
            m_members.push_back(std::move(*pending));
            pending.reset();
        });
    });
}

std::int64_t CCacheDS::RecordSize() const {
    std::int64_t size = 0;
    for (const CMember& member : m_members)
        size = AddClamped(size, member.ByteSize());
    return size;
}

std::vector<std::int64_t> CCacheDS::Offsets() const {
    std::vector<std::int64_t> offsets;
    offsets.reserve(m_members.size());
    std::int64_t offset = 0;
    for (const CMember& member : m_members) {
        offsets.push_back(offset);
        // For "int a; char b[10]; short c" the offsets are 0, 4 and 14.
        offset = AddClamped(offset, std::max<std::int64_t>(member.ByteSize(), 0));
    }
    return offsets;
}

std::vector<MemberRow> CCacheDS::MemberRows() const {
    std::vector<MemberRow> rows;
    rows.reserve(m_members.size());
    for (const CMember& member : m_members)
        rows.push_back({member.m_name, member.m_typeName, Decimal(member.m_arrayLength)});
    return rows;
}

std::int32_t CheckedRecordSize(const CCacheDS& structure, std::string& error) {
    std::int64_t size = 0;
    for (const CMember& member : structure.Members()) {
        if (member.ByteSize() < 0) {
            error = "Member " + Utf8Name(member.m_name) + " has a negative size (element size " +
                    std::to_string(member.m_elementSize) + ", array length " +
                    std::to_string(member.m_arrayLength) + ")";
            return 0;
        }
        size += member.ByteSize();
        // Stopping here keeps the plain addition from overflowing: the sum is at most 16777216
        // before each step, and one member adds at most 2^62.
        if (size > kMaxRecordBytes) break;
    }
    if (size > std::numeric_limits<std::int32_t>::max() || size > kMaxRecordBytes) {
        error = "The record is " + std::to_string(size) + " bytes; at most " +
                std::to_string(kMaxRecordBytes) + " bytes (16 MiB) can be fetched";
        return 0;
    }
    return static_cast<std::int32_t>(size);
}

}  // namespace sondar
