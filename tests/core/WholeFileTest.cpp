#include "platform/WholeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("sondar-wholefile-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        fs::permissions(m_dir, fs::perms::owner_all);
        fs::remove_all(m_dir);
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::size_t Entries() const {
        return std::size_t(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    }
    fs::path m_dir;
};

TEST_F(WholeFileTest, CreatesAndReplacesKeepingTheMode) {
    const fs::path file = m_dir / "jde.ini";
    std::string error;
    ASSERT_TRUE(sondar::platform::WriteFileWhole(file, "first\r\n", error)) << error;
    EXPECT_EQ(Read(file), "first\r\n");

    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(sondar::platform::WriteFileWhole(file, std::string("se\0cond", 7), error)) << error;
    EXPECT_EQ(Read(file), std::string("se\0cond", 7));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(), 1u) << "no temporary file is left beside the target";
}

TEST_F(WholeFileTest, FailureNamesThePathAndLeavesTheOldFile) {
    const fs::path file = m_dir / "gaps.csv";
    std::string error;
    ASSERT_TRUE(sondar::platform::WriteFileWhole(file, "old", error));
    if (::geteuid() != 0) {
        // A folder that cannot be written: nothing changes, the reason is given.
        fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(sondar::platform::WriteFileWhole(file, "new", error));
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
        fs::permissions(m_dir, fs::perms::owner_all);
        EXPECT_EQ(Read(file), "old");
    }
    // A folder as the target, and a target in a missing folder.
    EXPECT_FALSE(sondar::platform::WriteFileWhole(m_dir, "x", error));
    EXPECT_NE(error.find(m_dir.string()), std::string::npos) << error;
    EXPECT_FALSE(sondar::platform::WriteFileWhole(m_dir / "none" / "f.txt", "x", error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_EQ(Entries(), 1u);
}

}  // namespace
