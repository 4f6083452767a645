/*
 * Checks the two ways raw log bytes are cut into lines: LineReader, which pulls blocks from a
 * source, and CutLogLines, which scans bytes already in memory and also reports marks and zero
 * bytes. One table of cases feeds both, so they are held to the same lines. ReadAll and CutAll
 * copy the results into strings that can be compared; for the mark cases and the random bytes, the
 * line reader's output is the expected value. The scan is repeated with each step width, since the
 * width must not change the answer.
 */
#include <gtest/gtest.h>

#include <random>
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
    // An empty line returns 0, so only -1 may end the loop.
    while ((n = reader.ReadLogLine(line)) != -1) {
        EXPECT_EQ(static_cast<std::size_t>(n), line.size());
        // Copied at once, because the next read fills the view anew and the strings outlive the
        // reader.
        lines.emplace_back(line);
    }
    return lines;
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// How raw lines are cut, for the line reader and for CutLogLines alike.
std::vector<Case> SplitCases() {
    const std::string big(20000, 'x');
    // The longest line is 8,192 bytes, so this run fills one exactly, while the 20,000 bytes above
    // give two full lines and a rest of 3,616.
    const std::string full(8192, 'y');
    // CR and LF each end a line alone, so "b\r\n" gives "b" and "". A line cut for its length
    // takes nothing past byte 8,192, so an LF right after it is read as an empty line. Bytes left
    // at the end without a line end are dropped unless they fill a whole line.
    return {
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
        {"8,191 bytes then lf make one line", full.substr(1) + "\n", {full.substr(1)}},
        {"8,192 unterminated bytes still make a line", full, {full}},
        {"20,000 unterminated bytes keep their whole pieces",
         big,
         {big.substr(0, 8192), big.substr(0, 8192)}},
        {"a cr seen far ahead still ends its own line",
         "a\nb\nc\rd\n\re\n",
         {"a", "b", "c", "d", "", "e"}},
        {"a line end in the last bytes, past blocks of sixteen",
         std::string(31, 'z') + "\nab\r",
         {std::string(31, 'z'), "ab"}},
        {"a cr past a full line ends the next one", full + "x\ry\n", {full, "x", "y"}},
    };
}

TEST(LineReader, SplitsLinesAsTheLogReaderDoes) {
    std::vector<Case> cases = SplitCases();
    // Kept out of SplitCases because the CutLogLines test expects no zero byte in the shared
    // cases. The length 4 is needed: built from the literal alone, the string would end after "a".
    cases.push_back({"nul bytes are stored", std::string("a\0b\n", 4), {std::string("a\0b", 3)}});
    // Small blocks make line ends and the 8,192-byte limit fall at many places within a block, and
    // the lines must not depend on that.
    for (std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{4096},
                              LineReader::kDefaultBlock}) {
        for (const auto& c : cases) {
            EXPECT_EQ(ReadAll(c.bytes, block), c.lines) << c.name << ", block " << block;
        }
    }
}

// The lines CutLogLines cuts, copied out.
std::vector<std::string> CutAll(const std::string& bytes, std::vector<std::size_t>& marks,
                                bool& anyZero, CutStep step = CutStep::Widest) {
    std::vector<std::string_view> views;
    marks.clear();
    anyZero = CutLogLines(bytes, views, "--UBE--", 2, marks, step);
    return {views.begin(), views.end()};
}

// Each step the scan can take, so the narrower loops are tried on a processor
// that has a wider one too.
constexpr CutStep kSteps[] = {CutStep::Widest, CutStep::Sixteen, CutStep::One};
const char* NameOf(CutStep step) {
    return step == CutStep::Widest    ? " (widest step)"
           : step == CutStep::Sixteen ? " (sixteen bytes)"
                                      : " (one byte)";
}

TEST(CutLogLines, CutsTheLinesOfTheLineReader) {
    for (const CutStep step : kSteps) {
        for (const auto& c : SplitCases()) {
            std::vector<std::size_t> marks;
            bool anyZero = true;
            // CutAll also fills marks and anyZero, so this check has to come before the two below.
            EXPECT_EQ(CutAll(c.bytes, marks, anyZero, step), c.lines) << c.name << NameOf(step);
            EXPECT_FALSE(anyZero) << c.name << NameOf(step);
            EXPECT_TRUE(marks.empty()) << c.name << NameOf(step);
        }
    }
}

TEST(CutLogLines, FindsZeroBytesAndEveryMark) {
    struct MarkCase {
        const char* name;
        std::string bytes;
        std::vector<std::size_t> marks;
        bool anyZero;
    };
    // With 13 letters in front, the U is byte 15 and the B byte 16, on either side of a block
    // boundary; with 29 they are bytes 31 and 32. In "--UBE--UBE--" the second mark starts at 5,
    // on the dashes that close the first. Marks and zero bytes count even in an unterminated end
    // that gives no line.
    const MarkCase cases[] = {
        {"a mark at the start", "--UBE--x\n", {0}, false},
        {"a mark that ends the bytes", "ab--UBE--", {2}, false},
        {"a mark across a block of sixteen", std::string(14, 'a') + "--UBE--\n", {14}, false},
        {"its anchor pair across two blocks", std::string(13, 'a') + "--UBE--\n", {13}, false},
        {"its anchor pair across two blocks of 32",
         std::string(29, 'a') + "--UBE--" + std::string(40, 'b') + "\n",
         {29},
         false},
        {"marks that share their dashes", "--UBE--UBE--\n", {0, 5}, false},
        {"pieces of a mark", "-UBE-- UB --UB\n--UBEx--U", {}, false},
        {"a mark with a line end in it", "--U\nBE--\n--UB\rE--\n", {}, false},
        {"a zero byte", std::string("ab\0c\n", 5), {}, true},
        {"a zero byte in the last bytes", std::string(40, 'a') + std::string("\0", 1), {}, true},
        {"a zero byte in a mark", std::string("--UB\0E--\n", 9), {}, true},
    };
    for (const CutStep step : kSteps) {
        for (const auto& c : cases) {
            std::vector<std::size_t> marks;
            bool anyZero = false;
            EXPECT_EQ(CutAll(c.bytes, marks, anyZero, step), ReadAll(c.bytes, 4096))
                << c.name << NameOf(step);
            EXPECT_EQ(marks, c.marks) << c.name << NameOf(step);
            EXPECT_EQ(anyZero, c.anyZero) << c.name << NameOf(step);
        }
    }
}

// Bytes drawn from the characters that matter, with long runs now and then:
// the lines must be those of the line reader and the marks every occurrence.
TEST(CutLogLines, AgreesWithTheLineReaderOnRandomBytes) {
    // The fixed seed draws the same bytes on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    const std::string alphabet("ab\n\r-UBE\0\t", 11);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const std::size_t size = random() % 600;
        while (bytes.size() < size) {
            if (random() % 50 == 0) {
                // Lengths from 8,000 to 8,399 lie on both sides of 8,192, so some runs overfill a
                // line by themselves and others do not.
                bytes.append(8000 + random() % 400, 'r');
            } else if (random() % 20 == 0) {
                bytes.append("--UBE--");
            } else {
                bytes.push_back(alphabet[random() % alphabet.size()]);
            }
        }
        std::vector<std::size_t> expected;
        // Searching on from at + 1, not from the end of the mark, also finds marks that share
        // dashes.
        for (std::size_t at = bytes.find("--UBE--"); at != std::string::npos;
             at = bytes.find("--UBE--", at + 1))
            expected.push_back(at);
        const std::vector<std::string> lines = ReadAll(bytes, 4096);
        for (const CutStep step : kSteps) {
            std::vector<std::size_t> marks;
            bool anyZero = false;
            ASSERT_EQ(CutAll(bytes, marks, anyZero, step), lines)
                << "round " << round << NameOf(step);
            EXPECT_EQ(marks, expected) << "round " << round << NameOf(step);
            EXPECT_EQ(anyZero, bytes.find('\0') != std::string::npos)
                << "round " << round << NameOf(step);
        }
    }
}

TEST(LineReader, RewindsAndCountsBytes) {
    MemorySource source("one\ntwo\n");
    // Blocks of three cut the text into "one", "\ntw" and "o\n", so both lines end in a later
    // block than they start in.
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
