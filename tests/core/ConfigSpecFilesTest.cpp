/*
 * Checks how the installation path is chosen from profile text and how spec files are found below
 * an installation folder. The path tests build a ProfileFile from literal text and need no disk.
 * The search tests create a TempFolder tree, run FindSpecFiles on its root and compare the paths
 * and sizes that come back. Matching ignores case throughout, in profile keys, file stems and
 * folder names.
 */
#include "config/SpecFiles.h"

#include "ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace sondar::config;
using sondar::test::TempFolder;

namespace {

TEST(ConfigSpecFilesTest, InstallationPathFromB9ThenB733) {
    EXPECT_EQ(InstallationPath(ProfileFile("[INSTALL]\nB9=C:\\E920\nB733=C:\\B7\n")), "C:\\E920");
    EXPECT_EQ(InstallationPath(ProfileFile("[install]\nb733=C:\\B7\n")), "C:\\B7");
    // A B9 key with an empty value counts as absent, so B733 is used. In the next case B733 stands
    // under [B9], not [INSTALL], so nothing is found.
    EXPECT_EQ(InstallationPath(ProfileFile("[INSTALL]\nB9=\nB733=C:\\B7\n")), "C:\\B7");
    EXPECT_EQ(InstallationPath(ProfileFile("[INSTALL]\nB9=\n[B9]\nB733=x\n")), "");
    EXPECT_EQ(InstallationPath(ProfileFile("")), "");
}

TEST(ConfigSpecFilesTest, StemsMatchAsWindowsPatternsDo) {
    EXPECT_TRUE(MatchesStem("glbltbl.ddb", "glbltbl"));
    EXPECT_TRUE(MatchesStem("GLBLTBL.XDB", "glbltbl"));
    EXPECT_TRUE(MatchesStem("glbltbl", "glbltbl"));
    EXPECT_TRUE(MatchesStem("dddict.a.b", "dddict"));
    EXPECT_FALSE(MatchesStem("glbltblx.ddb", "glbltbl"));
    EXPECT_FALSE(MatchesStem("xglbltbl.ddb", "glbltbl"));
    EXPECT_FALSE(MatchesStem("glbl", "glbltbl"));
}

TEST(ConfigSpecFilesTest, ListsThePatternsInEverySpecFolderSortedByPath) {
    TempFolder install;
    for (const char* folder : {"PY920", "dv920"})
        for (const char* name : {"glbltbl.b", "glbltbl.a", "dddict.a"})
            install.Write(std::string(folder) + "/spec/" + name, "12345");
    install.Write("dv920/spec/ddtext.ddb", "");
    install.Write("dv920/spec/other.ddb", "x");     // no pattern
    install.Write("dv920/glbltbl.a", "x");          // not in a spec folder
    install.Write("glbltbl.a", "x");                // not in a folder
    install.Write("PD920/SPEC/DDDICT.XDB", "abc");  // names in other cases
    std::filesystem::create_directories(install.Path("PY920/spec/ddtext.dir"));
    std::filesystem::create_directories(install.Path("empty"));

    const std::vector<SpecFile> files = FindSpecFiles(install.Path());
    std::vector<std::string> names;
    for (const SpecFile& f : files)
        names.push_back(f.m_path.substr(install.Path().size() + 1));
    // The order ignores case: dv920, PD920, PY920. A plain byte comparison would put both
    // upper-case folders before dv920.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "dv920/spec/dddict.a", "dv920/spec/ddtext.ddb", "dv920/spec/glbltbl.a",
                         "dv920/spec/glbltbl.b", "PD920/SPEC/DDDICT.XDB", "PY920/spec/dddict.a",
                         "PY920/spec/ddtext.dir", "PY920/spec/glbltbl.a", "PY920/spec/glbltbl.b"}));
    EXPECT_EQ(files[0].m_size, 5u);
    EXPECT_EQ(files[4].m_size, 3u);
    EXPECT_EQ(files[6].m_size, 0u);  // a folder that matches

    EXPECT_TRUE(FindSpecFiles(install.Path("no such folder")).empty());
    EXPECT_TRUE(FindSpecFiles("").empty());
}

TEST(ConfigSpecFilesTest, SizesAreSixtyFourBit) {
    TempFolder install;
    const std::string big = install.Write("E920/spec/glbltbl.ddb", "");
    // 3,000,000,000 is above 2,147,483,647, so a size passed through a signed 32-bit integer would
    // not compare equal.
    std::filesystem::resize_file(big, 3000000000ull);  // sparse: no disk used
    const std::vector<SpecFile> files = FindSpecFiles(install.Path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].m_size, 3000000000ull);
}

}  // namespace
