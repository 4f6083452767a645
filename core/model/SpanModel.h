#pragma once
// The timeline of one thread or JAS user: the time each call, statement,
// event-rule block, "On" level and UBE section took, as spans that always
// nest, and the errors, warnings and markers as marks. Built from the owner's
// entries with the nesting of the call tree, so the trace writer and the
// timeline view show the same picture.
//
// Times are microseconds on one axis for the whole log: a time of day plus a
// day for every midnight the log has crossed. An entry without a time of its
// own never moves the clock.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "model/CallTree.h"

namespace sondar {

class EntryList;
struct CLogDetail;

enum class SpanKind : std::uint8_t {
    Call,  // a business-function call, or a JAS object call
    Sql,
    Er,   // an event-rule block, or one of its "On" levels
    Ube,  // a UBE section
};

enum class MarkKind : std::uint8_t { Error, Warning, Marker };

// A timing gap on a lane: the time between an entry and the one before it
// that the load found longer than its threshold.
struct CSpanGap {
    std::uint64_t m_start = 0;
    std::uint64_t m_end = 0;
};

// Kept small: the timeline view holds one per span of the threads it shows.
struct CSpan {
    static constexpr std::uint32_t kNone = 0xFFFF'FFFF;
    static constexpr std::uint8_t kUnclosed = 1;  // its end line never came
    static constexpr std::uint8_t kClamped = 2;   // ends earlier than the log says, so spans nest
    static constexpr std::uint8_t kLevel = 4;     // an "On" level of an event-rule block
    // A call's input parameter lines follow its entry; its output ones precede its end.
    static constexpr std::uint8_t kInParameters = 8;
    static constexpr std::uint8_t kOutParameters = 16;

    std::uint64_t m_start = 0;  // microseconds on the log's time axis
    std::uint64_t m_end = 0;
    std::uint32_t m_entry = kNone;     // position of its entry in the owner's list
    std::uint32_t m_endEntry = kNone;  // the entry the log ends it with, kNone when none
    std::uint32_t m_depth = 0;         // 0 for a span no other holds
    SpanKind m_kind = SpanKind::Call;
    std::uint8_t m_flags = 0;

    bool Unclosed() const { return (m_flags & kUnclosed) != 0; }
    bool Clamped() const { return (m_flags & kClamped) != 0; }
    bool IsLevel() const { return (m_flags & kLevel) != 0; }
    bool HasInParameters() const { return (m_flags & kInParameters) != 0; }
    bool HasOutParameters() const { return (m_flags & kOutParameters) != 0; }
};

struct CSpanMark {
    std::uint64_t m_time = 0;
    std::uint32_t m_entry = 0;  // position in the owner's list
    MarkKind m_kind = MarkKind::Error;
};

// A UBE section line's text after its "--UBE--[n]--" mark, without blanks
// around it; the whole line when it has no mark.
std::string_view UbeSectionText(std::string_view line);

// A time of day that no line can have written: an entry that shows it has no time.
bool HasOwnTime(const CLogDetail& entry);

// The time axis at given entries of the log: each entry's time of day plus a
// day for every step back of more than the elapsed-time rule's back step
// (a midnight crossing) among the timed entries before it in file order. An
// entry without a time of its own gets the clock as it stood. `indexes` are
// entry indexes in any order; the answer is in the same order.
std::vector<std::uint64_t> TimelineTimesAt(const EntryList& entries,
                                           std::span<const std::uint32_t> indexes);

class CSpanLane {
public:
    using EntrySpan = std::span<CLogDetail* const>;

    CSpanLane() = default;
    // `start` is the time axis at the first entry that has a time of its own
    // (TimelineTimesAt), or at the first entry when none has.
    static CSpanLane Build(const CallTreeSource& source, EntrySpan entries, std::uint64_t start);

    // Parents before children, siblings in order: the order of their entries.
    std::span<const CSpan> Spans() const { return m_spans; }
    std::span<const CSpanMark> Marks() const { return m_marks; }
    // In time order.
    std::span<const CSpanGap> Gaps() const { return m_gaps; }
    EntrySpan Entries() const { return m_entries; }
    const CLogDetail& Entry(std::uint32_t position) const { return *m_entries[position]; }
    // The times of the lane's first and last entry.
    std::uint64_t Start() const { return m_start; }
    std::uint64_t End() const { return m_end; }
    bool empty() const { return m_spans.empty() && m_marks.empty(); }

    // The first entry of a list that has a time of its own, or the first entry.
    static std::uint32_t ClockEntry(EntrySpan entries);

private:
    class Builder;

    EntrySpan m_entries;
    std::vector<CSpan> m_spans;
    std::vector<CSpanMark> m_marks;
    std::vector<CSpanGap> m_gaps;
    std::uint64_t m_start = 0;
    std::uint64_t m_end = 0;
};

}  // namespace sondar
