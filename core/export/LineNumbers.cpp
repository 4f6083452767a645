#include "export/LineNumbers.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "export/OrderedWork.h"
#include "model/LogModel.h"
#include "parse/DetectFormat.h"
#include "parse/KernelLine.h"
#include "platform/Archive.h"
#include "platform/Cores.h"
#include "platform/File.h"
#include "platform/LineReader.h"
#include "platform/MappedFile.h"

namespace sondar {
namespace {

// Pieces of the file read on their own; each holds the lines that start in it.
constexpr std::size_t kPiece = 2 << 20;
constexpr std::size_t kTail = 64 << 10;  // mapped beyond a piece for its last line

// What one piece gives: for each line that makes an entry, the number of line
// ends before it in the piece; and the line ends in the whole piece.
struct PieceLines {
    bool ok = true;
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

// The entry lines and line ends of `text`, whole lines from a line start on.
PieceLines CountLines(std::string_view text, KernelLineState state) {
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
    return result;
}

PieceLines ReadPiece(const platform::MappedFile& file, std::size_t piece, KernelLineState state) {
    const std::size_t size = file.Size();
    const std::size_t from = std::min(size, piece * kPiece);
    const std::size_t to = std::min(size, from + kPiece);
    // Mostly the piece and a little more, where its last line ends; the rest
    // of the file when that line is longer.
    const std::size_t mapFrom = from == 0 ? 0 : from - 1;
    std::optional<platform::FileWindow> mapping(std::in_place, file, mapFrom, to + kTail);
    std::size_t end = mapping->ok() ? LineStartFrom(mapping->Bytes(), to - mapping->Offset()) : 0;
    if (mapping->ok() && end == mapping->Bytes().size() && !mapping->ReachesEnd()) {
        mapping.emplace(file, mapFrom, size);
        end = mapping->ok() ? LineStartFrom(mapping->Bytes(), to - mapping->Offset()) : 0;
    }
    if (!mapping->ok()) {
        PieceLines failed;
        failed.ok = false;
        return failed;
    }
    const std::string_view all = mapping->Bytes();
    const std::size_t start = LineStartFrom(all, from - mapping->Offset());
    end = std::max(start, end);
    return CountLines(all.substr(start, end - start), state);
}

// The unpacked stream of a compressed log or an archive's entry; null when it
// cannot be opened.
std::unique_ptr<platform::UnpackSource> OpenUnpacked(const std::string& path) {
    const platform::EntryPath named = platform::SplitEntryPath(path);
    std::string error;
    std::unique_ptr<ByteSource> file = platform::OpenShared(named.file, error);
    if (!file) return nullptr;
    return platform::UnpackSource::Open(std::move(file), named.file, named.entry, error);
}

// KernelEntryLines of a packed log, read again as it unpacks, in pieces cut
// after a LF as the pieces of a plain file are; a damaged stream counts what came.
std::vector<std::uint32_t> PackedEntryLines(const std::string& path, std::uint32_t pidFilter) {
    std::unique_ptr<platform::UnpackSource> source = OpenUnpacked(path);
    if (!source) return {};
    KernelLineState state;
    state.pidFilter = pidFilter;
    std::vector<std::uint32_t> lines;
    std::uint32_t before = 0;
    std::string buffer;
    for (bool end = false; !end;) {
        const std::size_t old = buffer.size();
        buffer.resize(old + kPiece);
        const long n = source->Read(buffer.data() + old, kPiece);
        buffer.resize(old + static_cast<std::size_t>(std::max(n, 0L)));
        end = n <= 0;
        const std::size_t lf = buffer.rfind('\n');
        const std::size_t cut = end ? buffer.size() : lf == std::string::npos ? 0 : lf + 1;
        if (cut == 0) continue;
        const PieceLines piece = CountLines(std::string_view(buffer).substr(0, cut), state);
        for (const std::uint32_t l : piece.entryLines)
            lines.push_back(before + l + 1);
        before += piece.lineEnds;
        buffer.erase(0, cut);
    }
    return lines;
}

// Whether the unpacked start of a packed log reads as a kernel debug log.
bool PackedKernelLog(const std::string& path) {
    std::unique_ptr<platform::UnpackSource> source = OpenUnpacked(path);
    if (!source) return false;
    std::string start(4 << 20, '\0');
    std::size_t got = 0;
    for (long n;
         got < start.size() && (n = source->Read(start.data() + got, start.size() - got)) > 0;)
        got += static_cast<std::size_t>(n);
    start.resize(got);
    LineReader reader{std::string_view(start)};
    CLogModel probe;
    return DetectFormat(reader, probe) && probe.m_format == 0;
}

}  // namespace

std::vector<std::uint32_t> KernelEntryLines(const std::string& path, std::uint32_t pidFilter,
                                            std::size_t expected) {
    const platform::MappedFile file(path);
    const std::size_t size = file.Size();
    if (size == 0) return {};
    bool ok = true;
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
    if (!ok) return {};
    return lines;
}

std::future<std::vector<std::uint32_t>> StartKernelEntryLines(const std::string& path,
                                                              std::uint32_t pidFilter) {
    const platform::EntryPath named = platform::SplitEntryPath(path);
    if (!named.entry.empty() || !platform::PackingOfFile(named.file).empty()) {
        if (!PackedKernelLog(path))
            return std::async(std::launch::deferred, [] { return std::vector<std::uint32_t>{}; });
        return std::async(std::launch::async,
                          [path, pidFilter] { return PackedEntryLines(path, pidFilter); });
    }
    // The format as the load will find it, from the same first lines.
    bool kernel = false;
    // A pipe is read once, by the load: only a regular file is opened again.
    if (platform::IsRegularFile(path)) {
        const platform::MappedFile file(path);
        if (file.Size() > 0) {
            const platform::FileWindow start(file, 0, std::min<std::size_t>(file.Size(), 4 << 20));
            if (start.ok()) {
                LineReader reader(start.Bytes());
                CLogModel probe;
                kernel = DetectFormat(reader, probe) && probe.m_format == 0;
            }
        }
    }
    if (!kernel)
        return std::async(std::launch::deferred, [] { return std::vector<std::uint32_t>{}; });
    return std::async(std::launch::async,
                      [path, pidFilter] { return KernelEntryLines(path, pidFilter, 0); });
}

bool LinesFit(const std::vector<std::uint32_t>& lines, const CLogModel& model) {
    return model.m_format == 0 && lines.size() == model.m_entries.size();
}

}  // namespace sondar
