#pragma once
// A cache record layout: members laid end to end in order, each taking element
// size times array length bytes, with no padding. Copies are deep.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cache/Member.h"

namespace sondar {

// The largest record the browser fetches; the agent's size argument is 32-bit.
constexpr std::int64_t kMaxRecordBytes = std::int64_t{16} << 20;

// One row of the member list: what its three columns show.
struct MemberRow {
    std::u16string m_name;
    std::u16string m_typeName;
    std::u16string m_arrayLength;  // "%d"
};

// The member list's columns and their widths.
struct MemberColumn {
    std::u16string_view m_title;
    int m_width;
};
inline constexpr MemberColumn kMemberColumns[] = {
    {u"Column Name", 100}, {u"Data Type", 70}, {u"Array Size", 60}};

class CCacheDS {
public:
    const std::vector<CMember>& Members() const { return m_members; }
    std::size_t Count() const { return m_members.size(); }
    bool Empty() const { return m_members.empty(); }

    void Append(CMember member) { m_members.push_back(std::move(member)); }
    // Out of range does nothing.
    void RemoveAt(std::size_t index);
    void Clear() { m_members.clear(); }

    // Replaces the members with those a C declaration declares: comments
    // dropped, statements at ";", words at blanks. Never fails: what it does
    // not understand yields fewer members.
    void ParseStructure(std::u16string_view text);

    // The sum of the members' byte sizes, in 64 bits.
    std::int64_t RecordSize() const;
    // Each member's first byte in the record; members of negative size take none.
    std::vector<std::int64_t> Offsets() const;

    // One row per member, in order.
    std::vector<MemberRow> MemberRows() const;

    bool operator==(const CCacheDS&) const = default;

private:
    std::vector<CMember> m_members;
};

// The record size the agent can be asked for, or 0 with `error` set when the
// layout has a member of negative size, does not fit a 32-bit size or exceeds
// kMaxRecordBytes. A structure without members has size 0 and no error.
std::int32_t CheckedRecordSize(const CCacheDS& structure, std::string& error);

}  // namespace sondar
