#include "process/ProcessImages.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace sondar {

namespace {

// The first `limit` bytes of a small /proc file; empty when it cannot be read.
std::string ReadHead(const std::filesystem::path& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text(limit, '\0');
    in.read(text.data(), std::streamsize(limit));
    text.resize(std::size_t(in.gcount()));
    return text;
}

bool ParsePid(const std::string& name, std::uint32_t& pid) {
    const char* end = name.data() + name.size();
    const auto [at, error] = std::from_chars(name.data(), end, pid);
    return error == std::errc() && at == end && pid != 0;
}

}  // namespace

std::string ImageNameOf(std::string_view cmdline, std::string_view comm) {
    const std::string_view argv0 = cmdline.substr(0, cmdline.find('\0'));
    const std::size_t slash = argv0.find_last_of("/\\");
    const std::string_view base = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
    if (!base.empty()) return std::string(base);
    if (!comm.empty() && comm.back() == '\n') comm.remove_suffix(1);
    return std::string(comm);
}

std::vector<ProcessImage> ListProcesses(const std::string& procRoot) {
    std::vector<ProcessImage> processes;
    std::error_code error;
    std::filesystem::directory_iterator it(procRoot, error);
    if (error) return processes;
    // argv[0] of a Windows path fits easily; the rest of the command line is not needed.
    constexpr std::size_t kArgvHead = 4096;
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::filesystem::directory_entry& entry = *it;
        std::uint32_t pid = 0;
        if (!ParsePid(entry.path().filename().string(), pid)) continue;
        const std::string cmdline = ReadHead(entry.path() / "cmdline", kArgvHead);
        std::string image = ImageNameOf(cmdline, {});
        if (image.empty()) image = ImageNameOf({}, ReadHead(entry.path() / "comm", 64));
        if (image.empty()) continue;
        processes.push_back({pid, std::move(image)});
    }
    return processes;
}

}  // namespace sondar
