#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/LineReader.h"

namespace sondar {
namespace {

// Every raw line a reader yields, with its returned length, until -1.
std::vector<std::string> ReadAll(const std::string& bytes, std::size_t block) {
    MemorySource source(bytes);
    LineReader reader(source, block);
    std::vector<std::string> lines;
    std::string_view line;
    int n;
    while ((n = reader.ReadLogLine(line)) != -1) {
        EXPECT_EQ(static_cast<std::size_t>(n), line.size());
        lines.emplace_back(line);
    }
    return lines;
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(LineReader, SplitsLinesAsTheLogReaderDoes) {
    const std::string big(20000, 'x');
    const std::string full(8192, 'y');
    const Case cases[] = {
        {"empty file", "", {}},
        {"lf", "a\nbc\n", {"a", "bc"}},
        {"cr lf gives an empty line after each", "a\r\nb\r\n", {"a", "", "b", ""}},
        {"lone cr ends a line", "a\rb\n", {"a", "b"}},
        {"unterminated last line is dropped", "a\nlast", {"a"}},
        {"only an unterminated line", "abc", {}},
        {"blank lines", "\n\n", {"", ""}},
        {"20,000 bytes become three lines",
         big + "\n",
         {big.substr(0, 8192), big.substr(0, 8192), big.substr(0, 3616)}},
        {"8,192 bytes then lf leaves the lf for an empty line", full + "\n", {full, ""}},
        {"8,192 unterminated bytes still make a line", full, {full}},
        {"nul bytes are stored", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {"a cr seen far ahead still ends its own line",
         "a\nb\nc\rd\n\re\n",
         {"a", "b", "c", "d", "", "e"}},
        {"a cr past a full line ends the next one", full + "x\ry\n", {full, "x", "y"}},
    };
    for (std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{4096},
                              LineReader::kDefaultBlock}) {
        for (const auto& c : cases) {
            EXPECT_EQ(ReadAll(c.bytes, block), c.lines) << c.name << ", block " << block;
        }
    }
}

TEST(LineReader, RewindsAndCountsBytes) {
    MemorySource source("one\ntwo\n");
    LineReader reader(source, 3);
    std::string_view line;
    ASSERT_EQ(reader.ReadLogLine(line), 3);
    ASSERT_EQ(reader.ReadLogLine(line), 3);
    EXPECT_EQ(line, "two");
    EXPECT_EQ(reader.ReadLogLine(line), -1);
    EXPECT_EQ(reader.BytesRead(), 8u);
    reader.Rewind();
    ASSERT_EQ(reader.ReadLogLine(line), 3);
    EXPECT_EQ(line, "one");
}

TEST(LineText, EndsAtTheFirstZeroByte) {
    EXPECT_EQ(LineText(std::string_view("ab\0cd", 5)), "ab");
    EXPECT_EQ(LineText("abc"), "abc");
    EXPECT_EQ(LineText(""), "");
}

}  // namespace
}  // namespace sondar
