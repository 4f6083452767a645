// The shipped cache definition files are the simulator's cache layouts as the
// parser reads them and the writer writes them. Run with SONDAR_WRITE_SAMPLES=1
// to write them again after a layout changes.

#include "cache/CdsFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace sondar {
namespace {

const fs::path kLayouts = fs::path(SONDAR_SOURCE) / "agent" / "jdesim" / "caches";
const fs::path kSamples = SONDAR_SAMPLES;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The layout's declaration as the user would paste it into the dialog: the
// header's line comments and preprocessor lines are not part of a declaration.
std::u16string Declaration(const std::string& header) {
    std::u16string text;
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t comment = line.find("//");
        if (comment != std::string::npos) line.erase(comment);
        if (line.find_first_not_of(" \t") != std::string::npos &&
            line[line.find_first_not_of(" \t")] == '#')
            continue;
        text.append(line.begin(), line.end());
        text.push_back(u'\n');
    }
    return text;
}

TEST(CacheSamples, EachLayoutHasItsDefinitionFile) {
    if (!fs::is_directory(kLayouts)) GTEST_SKIP() << "no simulator cache layouts in " << kLayouts;
    const bool write = std::getenv("SONDAR_WRITE_SAMPLES") != nullptr;
    int layouts = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(kLayouts)) {
        if (entry.path().extension() != ".h") continue;
        ++layouts;
        const fs::path sample = kSamples / (entry.path().stem().string() + ".cds");
        SCOPED_TRACE(sample.string());
        CCacheDS layout;
        layout.ParseStructure(Declaration(ReadAll(entry.path())));
        EXPECT_FALSE(layout.Empty()) << entry.path() << " declares no member the parser reads";
        std::string error;
        if (write) {
            ASSERT_TRUE(SaveCdsFile(sample.string(), layout, error)) << error;
        }
        ASSERT_TRUE(fs::exists(sample)) << "missing: run with SONDAR_WRITE_SAMPLES=1";
        EXPECT_EQ(ReadAll(sample), WriteCds(layout)) << "stale: run with SONDAR_WRITE_SAMPLES=1";
        CCacheDS read;
        ASSERT_TRUE(LoadCdsFile(sample.string(), read, error)) << error;
        EXPECT_EQ(read, layout);
    }
    EXPECT_GT(layouts, 0);
}

}  // namespace
}  // namespace sondar
