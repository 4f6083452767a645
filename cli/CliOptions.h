#pragma once
// The command line of sondar-cli: a command, its options and its operands.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace sondar::cli {

enum class Command { Help, Version, Dump, Report, Find, Trace, Compare, List };

struct CliOptions {
    Command command = Command::Help;
    float threshold = 1.0f;  // seconds
    bool cacheAnalysis = true;
    std::uint32_t pid = 0;  // 0: every process
    // report and compare
    bool all = false;
    std::size_t top = 10;
    // report only
    bool quiet = false;
    // compare only: the process of each side (none: the whole log; 0 is the
    // kernel's own process, a node of its own), JSON output
    std::optional<std::uint32_t> pidA;
    std::optional<std::uint32_t> pidB;
    bool json = false;
    // operands
    std::string text;  // find: the search text as typed (UTF-8 or raw bytes)
    std::string file;
    std::string fileB;  // compare: the second log; `file` is the first
};

// Either options or the reason the command line is wrong.
struct ParseResult {
    CliOptions options;
    std::string error;  // empty when the command line is good
};

ParseResult ParseCommandLine(int argc, const char* const* argv);

// The short usage lines and the full help text.
const char* UsageText();
const char* HelpText();

}  // namespace sondar::cli
