/*
 * Checks that OwnerOf leads from an entry back to the list that shows it, for kernel logs filed by
 * thread and JAS logs filed by user. ExpectOwnersAgree walks a loaded model both ways, from the
 * entries to the lists and from the lists to the entries. The tests add fixed expectations for a
 * small log and a fixture file, since agreement alone would not show that an entry sits under the
 * right owner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace sondar {
namespace {

using test::KHeaderLine;
using test::KLine;

// Every entry leads to where it is shown, and every shown entry is found there.
void ExpectOwnersAgree(const CLogModel& model) {
    for (const CLogDetail* e : model.m_entries) {
        const EntryOwner owner = model.OwnerOf(*e);
        // An entry dropped from its thread's list has no position, so there is nothing to look up.
        if (owner.position == EntryOwner::kNoPosition) continue;
        const std::vector<CLogDetail*>& list =
            owner.thread != nullptr ? owner.thread->m_entries : owner.user->m_entries;
        // This has to stop the helper, as the next line would index past the end of the list. It
        // leaves only this function; the calling test goes on.
        ASSERT_LT(owner.position, list.size()) << e->m_index;
        EXPECT_EQ(list[owner.position], e) << e->m_index;
    }
    for (const auto& process : model.m_processes) {
        for (const auto& thread : process->m_threads) {
            for (std::size_t i = 0; i < thread->m_entries.size(); ++i) {
                const EntryOwner owner = model.OwnerOf(*thread->m_entries[i]);
                // In a JAS model the owner is the user even for entries that a thread also lists,
                // so the thread must be null there and the position is not the index in this list.
                EXPECT_EQ(owner.thread, model.m_format == 0 ? thread.get() : nullptr);
                if (model.m_format == 0) {
                    EXPECT_EQ(owner.position, i);
                }
            }
        }
    }
}

// Positions count the kept entries, not the lines. The list of thread 3400 ends up as entries 1
// and 4, so entry 4 has position 1. Dropped entries still name their thread. Entry 2 is Plain too
// but stays, being the last of thread 3401.
TEST(EntryOwner, KernelEntriesLeadToTheirThreadAndPosition) {
    const std::string log = KHeaderLine() +  // 0: dropped
                            KLine("09:00:00.100000", 1200, 3400, "SELECT * FROM F1") +  // 1
                            KLine("09:00:00.200000", 1200, 3401, "plain one") +         // 2
                            KLine("09:00:00.300000", 1200, 3400, "plain two") +    // 3: dropped
                            KLine("09:00:00.400000", 1200, 3400, "plain three") +  // 4
                            KLine("09:00:00.500000", 900, 1, "SELECT * FROM F2");  // 5
    // On the calling thread, and filed by threads a line at a time.
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        CSondarDoc doc;
        doc.m_options.threads = threads;
        doc.m_options.jobBytes = 1;
        ASSERT_TRUE(test::LoadText(doc, log));
        const CLogModel& model = doc.Model();
        ASSERT_EQ(model.m_entries.size(), 6u);
        const CThread* main = model.m_processes[0]->m_threads[0].get();
        const CThread* other = model.m_processes[0]->m_threads[1].get();
        const CThread* p900 = model.m_processes[1]->m_threads[0].get();

        struct Expected {
            const CThread* thread;
            std::uint32_t position;
        } expected[] = {{main, EntryOwner::kNoPosition}, {main, 0}, {other, 0},
                        {main, EntryOwner::kNoPosition}, {main, 1}, {p900, 0}};
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            const EntryOwner owner = model.OwnerOf(*model.m_entries[i]);
            EXPECT_EQ(owner.thread, expected[i].thread) << i;
            EXPECT_EQ(owner.user, nullptr) << i;
            EXPECT_EQ(owner.position, expected[i].position) << i;
        }
        ExpectOwnersAgree(model);
    }
}

TEST(EntryOwner, JasEntriesLeadToTheirUserAndUsersComeInNameOrder) {
    CSondarDoc doc;
    doc.m_logPath = SONDAR_FIXTURES "/jas-two-users.log";
    ASSERT_TRUE(doc.LoadLog());
    const CLogModel& model = doc.Model();
    std::vector<std::string> names;
    for (const auto& [name, user] : model.m_jasUsers) {
        names.push_back(name);
        for (std::size_t i = 0; i < user->m_entries.size(); ++i) {
            const EntryOwner owner = model.OwnerOf(*user->m_entries[i]);
            EXPECT_EQ(owner.user, user.get());
            EXPECT_EQ(owner.thread, nullptr);
            // The position is the index in the user's own list, not in the whole log.
            EXPECT_EQ(owner.position, i);
        }
    }
    // "SYSTEM LEVEL" appears second in the file.
    EXPECT_EQ(names, (std::vector<std::string>{"JDE", "PSFT", "SYSTEM LEVEL"}));
    ExpectOwnersAgree(model);
}

}  // namespace
}  // namespace sondar
