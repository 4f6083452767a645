// The benchmark generator's kernel logs: the default one is pinned byte for
// byte (the benchmarks' recorded figures and dump checksums are taken on it),
// and the database-heavy mix is a log the loads read alike on any thread count.

#ifdef SONDAR_HAVE_GEN

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "KernelLog.h"
#include "LogWriter.h"
#include "ModelSignature.h"
#include "TestSupport.h"
#include "model/LogModel.h"

namespace sondar {
namespace {

std::string Generate(std::uint64_t seed, std::uint64_t size, gen::KernelMix mix) {
    std::string text;
    gen::LogWriter out(text, size);
    gen::WriteKernelLog(out, seed, size, mix);
    out.Flush();
    return text;
}

std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

TEST(GeneratedKernelLog, DefaultMixIsByteForByteAsBefore) {
    struct Case {
        std::uint64_t seed;
        std::size_t bytes;
        std::uint64_t fnv;
    };
    // Taken from the generator before it had mixes.
    const Case cases[] = {
        {1, 262064, 0x0a2a96473ad78c31ULL},
        {7, 262123, 0x667508b77bdd400fULL},
    };
    for (const Case& c : cases) {
        const std::string text = Generate(c.seed, 256 << 10, gen::KernelMix::Mixed);
        EXPECT_EQ(text.size(), c.bytes) << "seed " << c.seed;
        EXPECT_EQ(Fnv1a(text), c.fnv) << "seed " << c.seed;
    }
}

TEST(GeneratedKernelLog, SqlMixHoldsLongJoinsAndLoadsAlikeThreaded) {
    const std::string text = Generate(3, 2 << 20, gen::KernelMix::Sql);
    std::string expected;
    std::size_t joins = 0;
    for (const unsigned threads : {1u, 4u}) {
        CSondarDoc doc;
        doc.m_options.threads = threads;
        doc.m_options.jobBytes = 64 << 10;
        ASSERT_TRUE(test::LoadText(doc, text));
        const std::string signature = test::ModelSignature(doc.Model());
        if (threads == 1) {
            expected = signature;
            const EntryList& entries = doc.Model().m_entries;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const CLogDetail& e = *entries[i];
                const std::string table(e.Extra().m_sqlTable.view());
                if (e.m_kind == EntryKind::SqlStatement && table.find(" T1") != std::string::npos &&
                    e.m_message.view().size() >= 250) {
                    ++joins;
                }
            }
        } else {
            EXPECT_TRUE(signature == expected) << "threaded load differs";
        }
    }
    EXPECT_GT(joins, 100u);
}

}  // namespace
}  // namespace sondar

#endif
