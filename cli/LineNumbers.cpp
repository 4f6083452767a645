#include "LineNumbers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "OrderedWork.h"
#include "model/KernelLine.h"
#include "model/LineReader.h"
#include "model/LogModel.h"
#include "platform/Cores.h"

namespace sondar::cli {
namespace {

// Pieces of the file read on their own; each holds the lines that start in it.
constexpr std::size_t kPiece = 2 << 20;

// The file mapped for reading; its pages are given back piece by piece, so
// the file never counts in full towards the program's memory.
class MappedFile {
public:
    explicit MappedFile(const char* path) {
        m_fd = ::open(path, O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || st.st_size <= 0) return;
        m_size = static_cast<std::size_t>(st.st_size);
        void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, m_fd, 0);
        if (p == MAP_FAILED) {
            m_size = 0;
            return;
        }
        m_data = static_cast<const char*>(p);
    }
    ~MappedFile() {
        if (m_data != nullptr) ::munmap(const_cast<char*>(m_data), m_size);
        if (m_fd >= 0) ::close(m_fd);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view Bytes() const { return {m_data, m_size}; }
    // Drops the pages that lie wholly within [from, to) from memory.
    void Release(std::size_t from, std::size_t to) const {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t first = (from + page - 1) / page * page;
        const std::size_t last = to / page * page;
        if (first < last) ::madvise(const_cast<char*>(m_data) + first, last - first, MADV_DONTNEED);
    }

private:
    int m_fd = -1;
    const char* m_data = nullptr;
    std::size_t m_size = 0;
};

// What one piece gives: for each line that makes an entry, the number of line
// ends before it in the piece; and the line ends in the whole piece.
struct PieceLines {
    std::vector<std::uint32_t> entryLines;
    std::uint32_t lineEnds = 0;
};

// A line end is a LF, or a CR that no LF follows.
bool EndsLine(std::string_view bytes, std::size_t i) {
    return bytes[i] == '\n' ||
           (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
}

// The first line start at or after `at`: 0, or just after a LF.
std::size_t LineStartFrom(std::string_view bytes, std::size_t at) {
    if (at == 0) return 0;
    const std::size_t lf = bytes.find('\n', at - 1);
    return lf == std::string_view::npos ? bytes.size() : lf + 1;
}

PieceLines ReadPiece(const MappedFile& file, std::size_t piece, KernelLineState state) {
    const std::string_view all = file.Bytes();
    const std::size_t from = std::min(all.size(), piece * kPiece);
    const std::size_t to = std::min(all.size(), from + kPiece);
    const std::size_t start = LineStartFrom(all, from);
    const std::size_t end = std::max(start, LineStartFrom(all, to));
    const std::string_view text = all.substr(start, end - start);
    PieceLines result;
    LineReader reader(text);
    KernelLine line;
    std::string_view raw;
    // The byte after a raw line is its line end when the next line starts
    // past it; a line cut at the longest raw line takes none.
    std::size_t previousEnd = 0;
    bool first = true;
    while (reader.ReadLogLine(raw) != -1) {
        const auto at = static_cast<std::size_t>(raw.data() - text.data());
        if (!first && at == previousEnd + 1 && EndsLine(text, previousEnd)) ++result.lineEnds;
        first = false;
        previousEnd = at + raw.size();
        if (KernelLineIsEntry(LineText(raw), state, line)) {
            result.entryLines.push_back(result.lineEnds);
        }
    }
    for (std::size_t i = first ? 0 : previousEnd; i < text.size(); ++i)
        result.lineEnds += EndsLine(text, i) ? 1 : 0;
    file.Release(start, end);
    return result;
}

}  // namespace

std::vector<std::uint32_t> KernelEntryLines(const std::string& path, std::uint32_t pidFilter,
                                            std::size_t expected) {
    const MappedFile file(path.c_str());
    const std::size_t size = file.Bytes().size();
    if (size == 0) return {};
    KernelLineState state;
    state.pidFilter = pidFilter;
    std::vector<std::uint32_t> lines;
    lines.reserve(expected);
    std::uint32_t before = 0;  // line ends before the piece
    const unsigned threads = platform::UsableCores();
    MakeInOrder((size + kPiece - 1) / kPiece, threads,
                [&](std::size_t i) { return ReadPiece(file, i, state); },
                [&](PieceLines&& piece) {
                    for (const std::uint32_t l : piece.entryLines)
                        lines.push_back(before + l + 1);
                    before += piece.lineEnds;
                },
                threads);
    return lines;
}

bool LinesFit(const std::vector<std::uint32_t>& lines, const CLogModel& model) {
    return model.m_format == 0 && lines.size() == model.m_entries.size();
}

}  // namespace sondar::cli
