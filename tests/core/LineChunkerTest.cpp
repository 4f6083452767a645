#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "load/LineChunker.h"
#include "platform/LineReader.h"

namespace sondar {
namespace {

// Hands out at most `piece` bytes per read, so a job's buffer can end (and
// the next one start) at any byte of the file.
class TrickleSource final : public ByteSource {
public:
    TrickleSource(std::string bytes, std::size_t piece)
        : m_bytes(std::move(bytes)), m_piece(piece) {}
    long Read(char* buffer, std::size_t n) override {
        return m_bytes.Read(buffer, std::min(n, m_piece));
    }
    bool Rewind() override { return m_bytes.Rewind(); }
    std::uint64_t Size() const override { return m_bytes.Size(); }

private:
    MemorySource m_bytes;
    std::size_t m_piece;
};

std::vector<std::string> LinesOf(std::string_view bytes) {
    LineReader reader(bytes);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.ReadLogLine(line) != -1)
        lines.emplace_back(line);
    return lines;
}

// The lines of every job in order, each job read as a parsing thread reads it;
// also checks that the jobs are the file's bytes in order with their offsets.
std::vector<std::string> ChunkedLines(const std::string& bytes, std::size_t jobBytes,
                                      std::size_t piece) {
    TrickleSource source(bytes, piece);
    LineChunker chunker(source, jobBytes);
    ByteBuffer job;
    std::uint64_t endOffset = 0;
    std::size_t handedOut = 0;
    std::vector<std::string> lines;
    while (chunker.Next(job, endOffset)) {
        EXPECT_FALSE(job.empty());
        EXPECT_TRUE(std::string_view(job.data(), job.size()) ==
                    std::string_view(bytes).substr(handedOut, job.size()))
            << "the job at " << handedOut << " is not the file's next bytes";
        handedOut += job.size();
        EXPECT_EQ(endOffset, handedOut);
        for (std::string& line : LinesOf(std::string_view(job.data(), job.size())))
            lines.push_back(std::move(line));
    }
    EXPECT_EQ(chunker.BytesRead(), bytes.size());
    return lines;
}

// Lines as one text, a long run shown by its first byte and length, so a
// failure stays readable.
std::string Shown(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += out.empty() ? "" : "|";
        out += line.size() > 16 ? line.substr(0, 1) + "*" + std::to_string(line.size()) : line;
    }
    return out;
}

struct ChunkCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// A job boundary may fall on any byte: right on a CR or LF, between the CR and
// LF of a pair, or after a run of 8,192 bytes without a line end. Whatever the
// job size and however the reads split the file, the jobs give exactly the
// lines the line-by-line reader gives.
TEST(LineChunker, JobsGiveTheLinesOfTheLineReaderWhereverTheCutFalls) {
    const std::string full(8192, 'y');
    const ChunkCase cases[] = {
        {"lf", "ab\ncd\n", {"ab", "cd"}},
        {"cr", "ab\rcd\r", {"ab", "cd"}},
        {"cr lf", "ab\r\ncd\r\n", {"ab", "", "cd", ""}},
        {"lf, then an unterminated piece", "ab\n\nxy", {"ab", ""}},
        {"cr, then an unterminated piece", "ab\r\rxy", {"ab", ""}},
        {"cr lf, then an unterminated piece", "ab\r\nxy", {"ab", ""}},
        {"the file starts with lf", "\nab\n", {"", "ab"}},
        {"the file starts with cr", "\rab\r", {"", "ab"}},
        {"the file starts with cr lf", "\r\nab\r", {"", "", "ab"}},
        {"only line ends", "\n\r\r\n\n", {"", "", "", "", ""}},
        {"lf right after 8,192 bytes", full + "\nxy", {full, ""}},
        {"cr right after 8,192 bytes", full + "\rxy", {full, ""}},
        {"cr lf right after 8,192 bytes", full + "\r\nab\n", {full, "", "", "ab"}},
        {"lf right after twice 8,192 bytes", full + full + "\n", {full, full, ""}},
        {"lf, 8,192 bytes, lf", "\n" + full + "\n", {"", full, ""}},
        {"lf after 8,193 bytes", full + "z\n", {full, "z"}},
    };
    for (const ChunkCase& c : cases) {
        ASSERT_TRUE(LinesOf(c.bytes) == c.lines) << c.name;  // the reference itself
        for (std::size_t piece : {1, 2, 3, 7, 1000, 8192, 1 << 20}) {
            // One-byte reads of the long cases take long and show nothing more.
            if (piece < 1000 && c.bytes.size() > 1000) continue;
            for (std::size_t jobBytes : {1, 2, 3, 4096, 8192, 20000}) {
                const std::vector<std::string> lines = ChunkedLines(c.bytes, jobBytes, piece);
                EXPECT_TRUE(lines == c.lines)
                    << c.name << ", reads of " << piece << ", jobs of " << jobBytes << ": "
                    << Shown(lines) << " instead of " << Shown(c.lines);
            }
        }
    }
}

}  // namespace
}  // namespace sondar
