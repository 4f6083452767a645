#pragma once
// The words of the Timeline: a span's name, the clock time of a point on the
// log's time axis, durations, and the tool tip of a block.

#include "model/TimelineLayout.h"

#include <QString>

#include <cstdint>

namespace sondar::gui {

// "HH:MM:SS.ffffff" of the log's own clock; a later day says how many days on.
QString ClockText(double time);
// Seconds to six places, as the panes print durations: "0.250000 s".
QString DurationText(double micros);
// A short name: a call's function, a statement's verb and table, an
// event-rule block's event, an "On" level's line, a UBE section's text.
QString SpanName(const CTimelineLane& lane, std::uint32_t span);
// The function a call span calls; empty for any other span.
QString CalledFunction(const CTimelineLane& lane, std::uint32_t span);
// The Find pane's text for the calls of a call span's function: the call
// line's words up to the name and the blank after it in a kernel debug log,
// the object's name in a JAS log. Empty for any other span.
QString CallsSearchText(const CTimelineLane& lane, std::uint32_t span, std::uint32_t format);
// What a tool tip says of a block: name, start, duration, what it holds.
QString BlockToolTip(const CTimelineLane& lane, const TimelineBlock& block, double threshold);

// What a tool tip says of an error, warning or marker: its kind, time and message.
QString MarkToolTip(const CSpanLane& lane, const CSpanMark& mark);

}  // namespace sondar::gui
