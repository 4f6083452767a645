/*
 * Walks a /proc tree and picks out one user's processes, each with its image name and start time.
 * The listing reads a bounded head of each small file and hands the text to parsers that touch no
 * files themselves. Cheap checks come first: the directory name, then the image name and the
 * caller's filter, and only then the user ids and start time. Processes may end at any moment, so
 * unreadable files become empty text and not errors.
 */
#include "process/ProcessImages.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace sondar {

namespace {

// The first `limit` bytes of a small /proc file; empty when it cannot be read.
std::string ReadHead(const std::filesystem::path& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // Files in /proc report a size of zero, so the length cannot be asked for beforehand: the
    // buffer takes up to the limit and is then cut to what arrived.
    std::string text(limit, '\0');
    in.read(text.data(), std::streamsize(limit));
    text.resize(std::size_t(in.gcount()));
    return text;
}

// The "Uid:" line comes after a few short ones (the name is at most 64 bytes escaped).
constexpr std::size_t kStatusHead = 1024;

// The digits must reach the end of the name and fit 32 bits, which drops entries such as "self" or
// "12a".
bool ParsePid(const std::string& name, std::uint32_t& pid) {
    const char* end = name.data() + name.size();
    const auto [at, error] = std::from_chars(name.data(), end, pid);
    return error == std::errc() && at == end && pid != 0;
}

// Consumes the blanks and digits it reads, so repeated calls on the same view walk along a line.
// None when no digit follows the blanks or the number overflows.
std::optional<std::uint64_t> NumberAt(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    std::uint64_t value = 0;
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    text.remove_prefix(std::size_t(at - text.data()));
    return value;
}

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> UsersOf(std::string_view status) {
    for (std::size_t at = 0; at < status.size();) {
        // A last line without a line end gives npos, clamped here to the end of the text; `at`
        // then passes the size and the loop stops.
        const std::size_t end = std::min(status.find('\n', at), status.size());
        std::string_view line = status.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with("Uid:")) continue;
        line.remove_prefix(4);
        // The order of these two calls matters: each takes the next number, so "Uid:\t1000\t0"
        // gives real 1000 and effective 0.
        const std::optional<std::uint64_t> real = NumberAt(line);
        const std::optional<std::uint64_t> effective = NumberAt(line);
        if (!real || !effective || *real > UINT32_MAX || *effective > UINT32_MAX)
            return std::nullopt;
        return std::pair{std::uint32_t(*real), std::uint32_t(*effective)};
    }
    return std::nullopt;
}

std::uint64_t StartTimeOf(std::string_view stat) {
    // The last parenthesis ends the command: in "42 (a) b) S 1" the first one would make "b)" the
    // state.
    const std::size_t close = stat.rfind(')');
    if (close == std::string_view::npos) return 0;
    std::string_view rest = stat.substr(close + 1);
    // Fields 3 (the state) to 21 come first.
    for (int field = 3; field < 22; ++field) {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) return 0;
        const std::size_t end = rest.find(' ', start);
        if (end == std::string_view::npos) return 0;
        // Stops at the blank before the next field. After nineteen rounds the view begins just
        // before field 22, and NumberAt skips that blank.
        rest.remove_prefix(end);
    }
    return NumberAt(rest).value_or(0);
}

bool IsProcessRunning(std::uint32_t pid, const std::string& procRoot) {
    if (pid == 0) return false;
    const std::filesystem::path at = std::filesystem::path(procRoot) / std::to_string(pid);
    std::error_code error;
    // The overload with an error code reports a missing or unreadable directory as false instead
    // of throwing.
    if (!std::filesystem::is_directory(at, error)) return false;
    const char state = StateOf(ReadHead(at / "stat", 4096));
    // A stat text that cannot be read gives state 0, which still counts as running because the
    // directory was there.
    return state != 'Z' && state != 'X';
}

char StateOf(std::string_view stat) {
    const std::size_t close = stat.rfind(')');
    if (close == std::string_view::npos) return 0;
    const std::size_t state = stat.find_first_not_of(' ', close + 1);
    return state == std::string_view::npos ? 0 : stat[state];
}

// "C:\\bin\\fda.exe" gives "fda.exe". An argv[0] of "/usr/bin/" has an empty base and falls
// through to `comm`, without the line end the kernel puts after it.
std::string ImageNameOf(std::string_view cmdline, std::string_view comm) {
    const std::string_view argv0 = cmdline.substr(0, cmdline.find('\0'));
    const std::size_t slash = argv0.find_last_of("/\\");
    const std::string_view base = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
    if (!base.empty()) return std::string(base);
    if (!comm.empty() && comm.back() == '\n') comm.remove_suffix(1);
    return std::string(comm);
}

std::vector<ProcessImage> ListProcesses(const std::string& procRoot, const ImageFilter& wanted) {
    const auto self =
        UsersOf(ReadHead(std::filesystem::path(procRoot) / "self" / "status", kStatusHead));
    // Without a known user the list stays empty, so no other user's processes slip in.
    if (!self) return {};
    return ListProcesses(procRoot, self->first, wanted);
}

std::vector<ProcessImage> ListProcesses(const std::string& procRoot, std::uint32_t user,
                                        const ImageFilter& wanted) {
    std::vector<ProcessImage> processes;
    std::error_code error;
    std::filesystem::directory_iterator it(procRoot, error);
    if (error) return processes;
    // argv[0] of a Windows path fits easily; the rest of the command line is not needed.
    constexpr std::size_t kArgvHead = 4096;
    // Advancing with an error code keeps a failing directory read from throwing; the processes
    // found so far are still returned.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::filesystem::directory_entry& entry = *it;
        std::uint32_t pid = 0;
        if (!ParsePid(entry.path().filename().string(), pid)) continue;
        const std::string cmdline = ReadHead(entry.path() / "cmdline", kArgvHead);
        std::string image = ImageNameOf(cmdline, {});
        // Kernel threads and zombies have an empty cmdline, so only then is the second file read
        // for a name.
        if (image.empty()) image = ImageNameOf({}, ReadHead(entry.path() / "comm", 64));
        if (image.empty() || (wanted && !wanted(image))) continue;
        // Only a wanted process costs the two further reads.
        const auto users = UsersOf(ReadHead(entry.path() / "status", kStatusHead));
        // Both ids must match: a program started by user 1000 but running with effective user 0 is
        // left out. An entry whose status has vanished drops out here too.
        if (!users || users->first != user || users->second != user) continue;
        processes.push_back(
            {pid, std::move(image), StartTimeOf(ReadHead(entry.path() / "stat", 4096))});
    }
    return processes;
}

}  // namespace sondar
