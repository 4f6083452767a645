/*
 * Makes the chart's texts from spans and their log entries. A span holds only a kind, its times
 * and the index of its entry, so each name is cut from the entry's message when asked for and
 * converted from code page 1252. CalledFunction is the base for calls: SpanName falls back to the
 * whole message when it finds nothing, while CallsSearchText stays empty. The tool tips build on
 * these and on ClockText and DurationText, which both take microseconds.
 */
#include "panes/TimelineText.h"

#include "analysis/BSFNAnalysis.h"
#include "base/LogDetail.h"
#include "model/SpanModel.h"
#include "models/Cp1252Text.h"
#include "text/Search.h"

#include <cmath>
#include <string_view>

namespace sondar::gui {

namespace {

constexpr std::uint64_t kDay = 86'400'000'000ULL;

// Values 1 to 4 index the table, whose empty first slot only keeps the numbers aligned. For other
// values the message's first word serves; without a blank, find gives npos and substr takes the
// whole message.
QString SqlVerb(const CLogDetail& e) {
    static const char* const kVerbs[] = {"", "SELECT", "UPDATE", "INSERT", "DELETE"};
    if (e.m_sqlVerb >= 1 && e.m_sqlVerb <= 4) return QString::fromLatin1(kVerbs[e.m_sqlVerb]);
    const std::string_view m = TrimBlanks(e.m_message.view());
    return FromCp1252(m.substr(0, m.find(' ')));
}

const char* KindWord(const CSpan& s) {
    switch (s.m_kind) {
        case SpanKind::Call:
            return "BSFN call";
        case SpanKind::Sql:
            return "SQL statement";
        case SpanKind::Er:
            return s.IsLevel() ? "Event-rule level" : "Event-rule block";
        case SpanKind::Ube:
            return "UBE section";
    }
    return "";
}

}  // namespace

QString ClockText(double time) {
    // Clamped at zero before the cast, because converting a negative double to an unsigned type is
    // undefined.
    const auto micros = static_cast<std::uint64_t>(std::max(0.0, std::floor(time)));
    // For example 90,061,000,005 is day 1 with 3,661,000,005 left over, which prints as
    // 01:01:01.000005 (+1 d).
    const std::uint64_t day = micros / kDay;
    const std::uint64_t t = micros % kDay;
    QString text = QStringLiteral("%1:%2:%3.%4")
                       .arg(t / 3'600'000'000ULL, 2, 10, QLatin1Char('0'))
                       .arg(t / 60'000'000ULL % 60, 2, 10, QLatin1Char('0'))
                       .arg(t / 1'000'000ULL % 60, 2, 10, QLatin1Char('0'))
                       .arg(t % 1'000'000ULL, 6, 10, QLatin1Char('0'));
    if (day > 0) text += QStringLiteral(" (+%1 d)").arg(day);
    return text;
}

QString DurationText(double micros) {
    return QStringLiteral("%1 s").arg(micros / 1e6, 0, 'f', 6);
}

QString CalledFunction(const CTimelineLane& lane, std::uint32_t span) {
    const CSpan& s = lane.Span(span);
    if (s.m_kind != SpanKind::Call) return {};
    const std::string_view message = lane.Spans().Entry(s.m_entry).m_message.view();
    // The two parsers cover different wordings of a call line; the second is asked only if the
    // first finds no name.
    std::string_view name = CBSFNAnalysis::CallName(message);
    if (name.empty()) name = CBSFNAnalysis::ObjectCallName(message);
    return FromCp1252(TrimBlanks(name));
}

QString CallsSearchText(const CTimelineLane& lane, std::uint32_t span, std::uint32_t format) {
    const QString name = CalledFunction(lane, span);
    if (name.isEmpty() || format != 0) return name;
    // The trailing blank ends the name, so a search for Foo does not also stop at FooBar.
    return QStringLiteral("Calling Business function %1 ").arg(name);
}

QString SpanName(const CTimelineLane& lane, std::uint32_t span) {
    const CSpan& s = lane.Span(span);
    const CLogDetail& e = lane.Spans().Entry(s.m_entry);
    switch (s.m_kind) {
        case SpanKind::Call: {
            const QString name = CalledFunction(lane, span);
            // A call line that neither parser understands shows its whole message rather than an
            // empty name.
            return name.isEmpty() ? FromCp1252(TrimBlanks(e.m_message.view())) : name;
        }
        case SpanKind::Sql: {
            const std::string_view table = TrimBlanks(e.SqlTable());
            return table.empty() ? SqlVerb(e) : SqlVerb(e) + QLatin1Char(' ') + FromCp1252(table);
        }
        case SpanKind::Er:
            // A level, or a block whose event text is empty, goes on to the message below.
            if (!s.IsLevel() && !e.EventText().empty())
                return FromCp1252(TrimBlanks(e.EventText()));
            return FromCp1252(TrimBlanks(e.m_message.view()));
        case SpanKind::Ube:
            return FromCp1252(UbeSectionText(e.m_message.view()));
    }
    return {};
}

QString MarkToolTip(const CSpanLane& lane, const CSpanMark& mark) {
    // Whatever is neither an error nor a warning is called a marker.
    const char* kind = mark.m_kind == MarkKind::Error     ? "Error"
                       : mark.m_kind == MarkKind::Warning ? "Warning"
                                                          : "Marker";
    QString message = FromCp1252(TrimBlanks(lane.Entry(mark.m_entry).m_message.view()));
    if (message.size() > 400) message = message.left(400) + QStringLiteral("...");
    return QStringLiteral("%1 at %2\n%3")
        .arg(QString::fromLatin1(kind), ClockText(double(mark.m_time)), message);
}

QString BlockToolTip(const CTimelineLane& lane, const TimelineBlock& block, double threshold) {
    const auto spans = lane.Spans().Spans();
    // A merged block knows only its first span and how many it stands for, so its end has to be
    // found by walking the spans.
    if (block.count > 1) {
        const CSpan& first = spans[block.span];
        std::uint64_t end = first.m_end;
        // The merged spans of a depth follow each other; the last of them ends the block.
        const auto row = block.span;
        std::uint32_t seen = 0;
        // Deeper spans lie between those of this depth, so they are passed over without being
        // counted. With a count of 3 and depths 1, 2, 1, 2, 2, 1 the walk ends at the sixth span.
        // The end is the latest one seen.
        for (std::uint32_t p = row; p < spans.size() && seen < block.count; ++p) {
            if (spans[p].m_depth != first.m_depth) continue;
            end = std::max(end, spans[p].m_end);
            ++seen;
        }
        return QStringLiteral("%1 spans under a pixel\nFrom %2\nTo %3\nZoom in to see them")
            .arg(block.count)
            .arg(ClockText(double(first.m_start)), ClockText(double(end)));
    }
    const CSpan& s = spans[block.span];
    // The subtraction is unsigned and relies on a span not ending before it starts.
    const double duration = double(s.m_end - s.m_start);
    QString text = QStringLiteral("%1: %2\nStart: %3\nDuration: %4")
                       .arg(QString::fromLatin1(KindWord(s)), SpanName(lane, block.span),
                            ClockText(double(s.m_start)), DurationText(duration));
    // The duration is in microseconds and the threshold in seconds. The test is strict: at a
    // threshold of 1.0 a span of exactly 1,000,000 is not long.
    if (duration / 1e6 > threshold) text += QStringLiteral(" (long)");
    std::uint32_t calls = 0;
    std::uint32_t statements = 0;
    const std::uint32_t below = lane.Descendants(block.span);
    // Descendants follow their span directly: span 10 with 4 below it owns 11 to 14. Everything
    // that is not SQL counts among the calls and blocks.
    for (std::uint32_t p = block.span + 1; p <= block.span + below; ++p)
        (spans[p].m_kind == SpanKind::Sql ? statements : calls) += 1;
    if (below > 0)
        text += QStringLiteral("\nBelow it: %1 calls and blocks, %2 statements")
                    .arg(calls)
                    .arg(statements);
    if (s.Unclosed()) text += QStringLiteral("\nUnclosed: the log never ends it");
    if (s.Clamped()) {
        text += QStringLiteral("\nClamped: ends where the next span starts");
        if (s.m_kind == SpanKind::Sql)
            text += QStringLiteral(" (logged %1)")
                        .arg(DurationText(double(lane.Spans().Entry(s.m_entry).m_duration) * 1e6));
    }
    if (s.m_kind == SpanKind::Sql) {
        QString statement = FromCp1252(TrimBlanks(lane.Spans().Entry(s.m_entry).m_message.view()));
        if (statement.size() > 400) statement = statement.left(400) + QStringLiteral("...");
        text += QStringLiteral("\n") + statement;
    }
    return text;
}

}  // namespace sondar::gui
