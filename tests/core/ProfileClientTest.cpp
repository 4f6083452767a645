// ProfileFile against the reader that counts: the JDE client runs under Wine
// and reads its profile files through Wine's profile services. The table holds
// what those services returned for each read, before and after each write, on
// the files of tests/fixtures (recorded by tests/tools/record-profile-reads.sh).
// ProfileFile replays the same calls and must read the same values.

#include "config/ProfileFile.h"

#include "ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sondar::config::ProfileFile;
using sondar::test::ReadBytes;

namespace {

struct ClientRead {
    const char* file;
    char op;  // F: open the fixture, S: string read, I: integer read, N: section names, W: write
    const char* section;
    const char* key;
    const char* argument;  // the fixture, the default or the value written
    long number;           // the buffer or the integer default
    const char* result;
};

const ClientRead kClientReads[] = {
#include "ProfileClientReads.inc"
};

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : "|") + name;
    return out;
}

TEST(ProfileClientTest, ReadsWhatTheClientReadsBeforeAndAfterEachWrite) {
    ProfileFile file;
    std::size_t checked = 0;
    for (const ClientRead& r : kClientReads) {
        const std::string where = std::string(r.file) + " " + r.op + " [" + r.section + "] " +
                                  r.key + " (" + r.argument + ", " + std::to_string(r.number) + ")";
        switch (r.op) {
            case 'F':
                file = ProfileFile(ReadBytes(std::string(SONDAR_FIXTURES) + "/" + r.argument));
                break;
            case 'S':
                EXPECT_EQ(file.ReadString(r.section, r.key, r.argument, std::size_t(r.number)),
                          r.result)
                    << where;
                ++checked;
                break;
            case 'I':
                EXPECT_EQ(file.ReadInt(r.section, r.key, std::int32_t(r.number)),
                          std::stol(r.result))
                    << where;
                ++checked;
                break;
            case 'N':
                EXPECT_EQ(Joined(file.SectionNames(std::size_t(r.number))), r.result) << where;
                ++checked;
                break;
            case 'W':
                file.SetString(r.section, r.key, r.argument);
                // Read back from the bytes that would be written, as the client would.
                file = ProfileFile(file.Text());
                break;
            default:
                ADD_FAILURE() << "unknown operation " << where;
        }
    }
    EXPECT_GT(checked, 400u) << "the recorded table was not read whole";
}

}  // namespace
