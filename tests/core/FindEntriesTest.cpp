#include <gtest/gtest.h>

#include "TestSupport.h"
#include "model/FindEntries.h"

namespace sondar {
namespace {

using test::KHeaderLine;
using test::KLine;

std::vector<std::string> Messages(const std::vector<CLogDetail*>& hits) {
    std::vector<std::string> out;
    for (const CLogDetail* e : hits)
        out.emplace_back(e->m_message.view());
    return out;
}

class FindEntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string log =
            KHeaderLine() +
            KLine("09:00:00.100000", 1200, 3400,
                  "Calling Business function B4200310 from Level 1 for JDE. (BSFNLevel = 1)") +
            KLine("09:00:00.200000", 1200, 3400, "recall of the order list") +
            KLine("09:00:00.250000", 1200, 3401, "CALL STACK follows: JDB9900401") +
            KLine("09:00:00.300000", 1200, 3400,
                  "Return value is 0 for B4200310. (BSFNLevel = 1)") +
            KLine("09:00:00.400000", 1200, 3401, "ERROR: Num\xE9ro de commande absent") +
            KLine("09:00:00.500000", 1200, 3400, "waiting for lock") +
            KLine("09:00:03.000000", 1200, 3400, "waited, lock granted");
        ASSERT_TRUE(test::LoadText(doc, log));
    }
    CSondarSettings settings;
    CSondarDoc doc{settings};
};

TEST_F(FindEntriesTest, MatchesIgnoringCaseInFileOrderAndSkipsPlainEntries) {
    // "recall ..." contains the text but is Plain; the hits keep their stored case.
    EXPECT_EQ(Messages(FindEntries(doc.Model(), "call")),
              (std::vector<std::string>{
                  "Calling Business function B4200310 from Level 1 for JDE. (BSFNLevel = 1)",
                  "CALL STACK follows: JDB9900401"}));
    // Upper-casing follows the code page: e acute matches E acute.
    EXPECT_EQ(Messages(FindEntries(doc.Model(), "NUM\xC9RO")),
              std::vector<std::string>{"ERROR: Num\xE9ro de commande absent"});
    EXPECT_TRUE(FindEntries(doc.Model(), "no such text").empty());
}

TEST_F(FindEntriesTest, PlainEntriesTurnedIntoTimingGapsAreFound) {
    EXPECT_EQ(Messages(FindEntries(doc.Model(), "lock")),
              (std::vector<std::string>{"waiting for lock", "waited, lock granted"}));
}

TEST_F(FindEntriesTest, EmptyTextFindsEveryEntryThatIsNotPlain) {
    std::size_t notPlain = 0;
    for (const CLogDetail* e : doc.Model().m_entries)
        notPlain += e->m_kind != EntryKind::Plain;
    const auto hits = FindEntries(doc.Model(), "");
    EXPECT_EQ(hits.size(), notPlain);
    for (std::size_t i = 1; i < hits.size(); ++i)
        EXPECT_LT(hits[i - 1]->m_index, hits[i]->m_index);
}

TEST_F(FindEntriesTest, ColumnsFollowTheLogFormat) {
    const auto hits = FindEntries(doc.Model(), "call stack");
    ASSERT_EQ(hits.size(), 1u);
    const FindColumns kernel = FindHitColumns(doc.Model(), *hits[0]);
    EXPECT_EQ(kernel.source, "1200");
    EXPECT_EQ(kernel.thread, "3401");
    EXPECT_EQ(kernel.message, "CALL STACK follows: JDB9900401");

    test::LineModel jas(settings);
    jas.m_format = 1;
    CLogDetail* e = jas.m_entries.Append();
    CLogExtra extra;
    extra.m_jasUser = jas.Pool().Intern("DEMO");
    e->m_extra = jas.Extras().Intern(extra);
    e->m_message = jas.Texts().Store("Object Called: B1100007.X");
    const FindColumns user = FindHitColumns(jas, *e);
    EXPECT_EQ(user.source, "DEMO");
    EXPECT_EQ(user.thread, "0");
    EXPECT_EQ(user.message, "Object Called: B1100007.X");
}

}  // namespace
}  // namespace sondar
