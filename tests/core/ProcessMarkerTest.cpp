/*
 * Checks the marker line from its bytes to its way through a real log. MarkerLine formats a local
 * time, a process and thread id and a text; AppendFile puts the result at the end of an existing
 * file; loading that file must give a marker entry again.
 */
#include "TestSupport.h"

#include "model/LogModel.h"
#include "platform/File.h"
#include "process/MarkerLine.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sondar {
namespace {

TEST(MarkerLineTest, BytesOfTheLine) {
    EXPECT_EQ(MarkerLine({3, 7, 14, 5, 9, 42}, 4711, 1234, "hello"),
              "Mar 07 14:05:09.042000 - 4711/1234 [SONDAR MESSAGE] - \t[SONDAR MESSAGE]hello\n");
    // Empty text, a line break typed in, a Windows-1252 byte: all written as they are.
    EXPECT_EQ(MarkerLine({12, 31, 0, 0, 0, 0}, 1, 2, ""),
              "Dec 31 00:00:00.000000 - 1/2 [SONDAR MESSAGE] - \t[SONDAR MESSAGE]\n");
    // The last time field is milliseconds, padded to three digits and followed by three zeros: 6
    // becomes ".006000".
    EXPECT_EQ(MarkerLine({1, 1, 9, 8, 7, 6}, 1, 2, "a\nb\xe9"),
              "Jan 01 09:08:07.006000 - 1/2 [SONDAR MESSAGE] - \t[SONDAR MESSAGE]a\nb\xe9\n");
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Months count from 1, hence the m - 1 into the array.
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(MarkerLine({m, 1, 0, 0, 0, 0}, 1, 1, "").substr(0, 4),
                  std::string(months[m - 1]) + " ");
}

TEST(MarkerLineTest, LocalTimeOfAFixedMoment) {
    // The value is copied into a string before setenv, which may invalidate the pointer getenv
    // returned; afterwards the pointer only tells whether TZ was set.
    const char* was = std::getenv("TZ");
    const std::string previous = was ? was : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // 2026-03-07 14:05:09.042 UTC
    const auto when =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1772892309042));
    // Must run before the zone is put back, since the conversion depends on it.
    const platform::LocalTime t = platform::ToLocalTime(when);
    // The other tests of this program keep the zone they started with.
    if (was)
        ::setenv("TZ", previous.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    EXPECT_EQ(MarkerLine(t, 4711, 1234, "x").substr(0, 22), "Mar 07 14:05:09.042000");
}

TEST(MarkerLineTest, AppendedLineReadsBackAsAMarkerAndNothingIsLost) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("sondar-marker-" + std::to_string(::getpid()) + ".log"))
                                 .string();
    const std::string first = test::KHeaderLine(4711, 1234);
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // it is opened for appending.
    std::ofstream(path, std::ios::binary) << first;
    std::string error;
    auto file = platform::AppendFile::Open(path, error);
    ASSERT_TRUE(file) << error;
    // Someone else writes meanwhile: the marker still lands at the end.
    std::ofstream(path, std::ios::binary | std::ios::app) << first;
    // A position remembered from opening would overwrite the second header here.
    ASSERT_TRUE(file->Write(MarkerLine({3, 7, 14, 5, 9, 42}, 4711, 1234, "hello"), error));
    file.reset();

    std::stringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(bytes.str(), first + first + MarkerLine({3, 7, 14, 5, 9, 42}, 4711, 1234, "hello"));

    CSondarDoc doc;
    ASSERT_TRUE(test::LoadText(doc, bytes.str()));
    const auto& entries = doc.Model().m_entries;
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back()->m_kind, EntryKind::MarkerMessage);
    std::filesystem::remove(path);

    EXPECT_EQ(platform::AppendFile::Open(path, error), nullptr);  // gone: not made anew
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace sondar
