#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "load/SharedPools.h"
#include "model/LogModel.h"

namespace sondar {
namespace {

// More names and records than a reader's recent slots hold, asked for again
// and again by two readers: each answer is the model's one interned copy, so
// texts and records still compare by address.
TEST(PoolCache, GivesTheModelsOwnCopyBeyondItsRecentSlots) {
    CLogModel model;
    SharedPools shared(model);
    PoolCache a, b;
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i)
        names.push_back("WRK:thread " + std::to_string(i));
    for (int round = 0; round < 3; ++round) {
        for (const std::string& name : names) {
            PoolCache& cache = (round + name.size()) % 2 == 0 ? a : b;
            const Text t = cache.Intern(shared, name);
            ASSERT_EQ(t.view(), name);
            EXPECT_EQ(t.id(), model.Pool().Intern(name).id()) << name;

            CLogExtra extra;
            extra.m_sqlTable = t;
            SetDateFields(extra, MonthText::FromWord("Jan"), 1000 + static_cast<int>(name.size()));
            const CLogExtra* x = cache.Intern(shared, extra);
            ASSERT_NE(x, nullptr);
            EXPECT_EQ(x, model.Extras().Intern(extra)) << name;
            EXPECT_EQ(x->m_day, extra.m_day);
        }
    }
    EXPECT_TRUE(a.Intern(shared, "").empty());
    EXPECT_EQ(b.Intern(shared, CLogExtra{}), nullptr);
}

}  // namespace
}  // namespace sondar
