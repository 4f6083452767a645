#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "model/TimelineLayout.h"

namespace sondar {
namespace {

using test::KHeaderLine;
using test::KLine;
using test::LoadText;

constexpr double kNine = 32'400'000'000.0;  // 09:00:00 on the first day

std::string Call(const std::string& name, int level) {
    return "Calling Business function " + name +
           " from Level 1 for JDE. Application Name [P1], Version [V1] (BSFNLevel = " +
           std::to_string(level) + ")";
}
std::string Return(const std::string& name, int level) {
    return "Return value is 0 for " + name + ". (BSFNLevel = " + std::to_string(level) + ")";
}

// Thread 2 of process 1: A holds B, B holds a statement, then C. Its header
// line is not kept, so A is entry 0 and C's return entry 7.
std::string NestedLog() {
    return KHeaderLine(1, 2) + KLine("09:00:00.100000", 1, 2, Call("A", 1)) +
           KLine("09:00:00.200000", 1, 2, Call("B", 2)) +
           KLine("09:00:00.250000", 1, 2, "SELECT * FROM PRODDTA.F0101") +
           KLine("09:00:00.300000", 1, 2, "Exiting DBPerformRequest with Success") +
           KLine("09:00:00.400000", 1, 2, Return("B", 2)) +
           KLine("09:00:00.600000", 1, 2, Return("A", 1)) +
           KLine("09:00:00.700000", 1, 2, Call("C", 1)) +
           KLine("09:00:00.800000", 1, 2, Return("C", 1));
}

struct Loaded {
    explicit Loaded(const std::string& text) {
        ok = LoadText(doc, text);
        if (ok && !doc.Model().m_processes.empty())
            layout = CTimelineLayout::ForProcess(doc.Model(), *doc.Model().m_processes.front());
    }
    const CTimelineLane& Lane() const { return layout.Lanes().front(); }
    CSondarDoc doc;
    CTimelineLayout layout;
    bool ok = false;
};

TEST(TimelineLayout, BlocksOfANestedThreadAtKnownRanges) {
    const Loaded t(NestedLog());
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.layout.Lanes().size(), 1u);
    const CTimelineLane& lane = t.Lane();
    EXPECT_EQ(lane.Name(), "Thread 2");
    EXPECT_EQ(lane.Depths(), 3u);
    EXPECT_EQ(t.layout.Start(), 32'400'100'000u);
    EXPECT_EQ(t.layout.End(), 32'400'800'000u);

    struct Case {
        const char* what;
        TimelineRange range;
        std::vector<std::vector<TimelineBlock>> depths;
    };
    const Case cases[] = {
        {"a second on 1000 pixels",
         {kNine, kNine + 1'000'000, 1000},
         {{{100, 600, 0, 1}, {700, 800, 3, 1}}, {{200, 400, 1, 1}}, {{250, 300, 2, 1}}}},
        {"a window inside A leaves C out and A runs past both edges",
         {kNine + 150'000, kNine + 450'000, 300},
         {{{-50, 450, 0, 1}}, {{50, 250, 1, 1}}, {{100, 150, 2, 1}}}},
        {"a window after everything", {kNine + 900'000, kNine + 1'000'000, 100}, {{}, {}, {}}},
        {"a window that ends where C starts: a span starting at the right edge is out",
         {kNine + 600'000, kNine + 700'000, 100},
         {{{-500, 0, 0, 1}}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint32_t d = 0; d < 3; ++d)
            EXPECT_EQ(lane.Blocks(d, c.range), c.depths[d]) << "depth " << d;
    }
}

TEST(TimelineLayout, HitTestingHoldsTheLeftEdgeAndNotTheRight) {
    const Loaded t(NestedLog());
    ASSERT_TRUE(t.ok);
    const TimelineRange range{kNine, kNine + 1'000'000, 1000};
    struct Case {
        std::uint32_t depth;
        double x;
        std::uint32_t span;  // kNone: nothing there
    };
    const Case cases[] = {
        {0, 99.999, CSpan::kNone}, {0, 100, 0}, {0, 599.999, 0},
        {0, 600, CSpan::kNone},    {0, 700, 3}, {1, 200, 1},
        {1, 400, CSpan::kNone},    {2, 260, 2}, {3, 300, CSpan::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " x " << c.x);
        const auto hit = t.Lane().BlockAt(c.depth, range, c.x);
        EXPECT_EQ(hit ? hit->span : CSpan::kNone, c.span);
    }
}

TEST(TimelineLayout, SpansUnderAPixelMergeWithTheirCount) {
    // A hundred calls of 5 us every 10 us, then one of a second.
    std::string log = KHeaderLine(1, 2);
    char time[32];
    for (int k = 0; k < 100; ++k) {
        std::snprintf(time, sizeof time, "09:00:01.%06d", k * 10);
        log += KLine(time, 1, 2, Call("S", 1));
        std::snprintf(time, sizeof time, "09:00:01.%06d", k * 10 + 5);
        log += KLine(time, 1, 2, Return("S", 1));
    }
    log += KLine("09:00:01.001000", 1, 2, Call("L", 1)) +
           KLine("09:00:02.001000", 1, 2, Return("L", 1));
    const Loaded t(log);
    ASSERT_TRUE(t.ok);
    const CTimelineLane& lane = t.Lane();
    ASSERT_EQ(lane.Spans().Spans().size(), 101u);
    const double one = kNine + 1'000'000;

    // 10 ms a pixel: the hundred calls fill a tenth of pixel 0 and merge into
    // it; the long call is a block of its own from a tenth of a pixel on.
    EXPECT_EQ(lane.Blocks(0, {one, one + 2'000'000, 200}),
              (std::vector<TimelineBlock>{{0, 1, 0, 100}, {0.1, 100.1, 100, 1}}));
    // Each call 5 pixels wide, 10 apart: none merges.
    const auto wide = lane.Blocks(0, {one, one + 200, 200});
    ASSERT_EQ(wide.size(), 20u);
    EXPECT_EQ(wide[19], (TimelineBlock{190, 195, 19, 1}));
    // Half a pixel each, one in every pixel: the touching pixels make one
    // block, which stops at the range's end.
    EXPECT_EQ(lane.Blocks(0, {one, one + 30, 3}), (std::vector<TimelineBlock>{{0, 3, 0, 3}}));
    // A lone narrow call is a pixel of its own.
    const auto lone = lane.Blocks(0, {one + 986, one + 1'000'986, 100});
    ASSERT_EQ(lone.size(), 2u);
    EXPECT_EQ(lone[0], (TimelineBlock{0, 1, 99, 1}));
    EXPECT_EQ(lone[1].span, 100u);
    // Two calls a pixel: a run of touching pixels is one block.
    EXPECT_EQ(lane.Blocks(0, {one, one + 1000, 50}), (std::vector<TimelineBlock>{{0, 50, 0, 100}}));
    // Hit testing finds the merged block.
    const auto hit = lane.BlockAt(0, {one, one + 2'000'000, 200}, 0.5);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->count, 100u);
}

TEST(TimelineLayout, TheSpanOfAnEntryIsTheInnermostHoldingIt) {
    const Loaded t(NestedLog());
    ASSERT_TRUE(t.ok);
    const CTimelineLane& lane = t.Lane();
    // Entry positions: 0 A, 1 B, 2 the statement, 3 its end, 4 B's return,
    // 5 A's return, 6 C, 7 C's return.
    const std::uint32_t expected[] = {0, 1, 2, 2, 1, 0, 3, 3};
    for (std::uint32_t e = 0; e < 8; ++e)
        EXPECT_EQ(lane.SpanOfEntry(e), expected[e]) << "entry " << e;
    EXPECT_EQ(lane.Descendants(0), 2u);
    EXPECT_EQ(lane.Descendants(2), 0u);
}

TEST(TimelineLayout, WalkingTheSpans) {
    const Loaded t(NestedLog());
    ASSERT_TRUE(t.ok);
    const CTimelineLane& lane = t.Lane();
    constexpr std::uint32_t kNone = CSpan::kNone;
    // Spans: 0 A, 1 B in A, 2 the statement in B, 3 C.
    struct Case {
        std::uint32_t span, next, previous, parent, child;
    };
    const Case cases[] = {
        {0, 3, kNone, kNone, 1},
        {1, kNone, kNone, 0, 2},
        {2, kNone, kNone, 1, kNone},
        {3, kNone, 0, kNone, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "span " << c.span);
        EXPECT_EQ(lane.NextSibling(c.span), c.next);
        EXPECT_EQ(lane.PreviousSibling(c.span), c.previous);
        EXPECT_EQ(lane.Parent(c.span), c.parent);
        EXPECT_EQ(lane.FirstChild(c.span), c.child);
    }
}

TEST(TimelineLayout, LanesPerThreadOnOneAxisAndEmptyOnesLeftOut) {
    const std::string log = KHeaderLine(1, 2) + KLine("09:00:00.100000", 1, 3, Call("A", 1)) +
                            KLine("09:00:00.300000", 1, 3, Return("A", 1)) +
                            KLine("09:00:00.400000", 1, 4, Call("B", 1)) +
                            KLine("09:00:00.900000", 1, 4, Return("B", 1));
    const Loaded t(log);
    ASSERT_TRUE(t.ok);
    std::vector<std::string> names;
    for (const CTimelineLane& lane : t.layout.Lanes())
        names.push_back(lane.Name());
    // Thread 2 holds only its header line: nothing to show.
    EXPECT_EQ(names, (std::vector<std::string>{"Thread 3", "Thread 4"}));
    EXPECT_EQ(t.layout.Start(), 32'400'100'000u);
    EXPECT_EQ(t.layout.End(), 32'400'900'000u);
    EXPECT_EQ(t.layout.SpanCount(), 2u);
    const auto& thread = *t.doc.Model().m_processes.front()->m_threads[2];
    const CTimelineLayout one = CTimelineLayout::ForThread(t.doc.Model(), thread);
    ASSERT_EQ(one.Lanes().size(), 1u);
    EXPECT_EQ(one.Lanes().front().Name(), "Thread 4");
}

}  // namespace
}  // namespace sondar
