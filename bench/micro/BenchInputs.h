#pragma once
// Generated logs for the microbenchmarks, made once per run and shared.

#include <string>
#include <string_view>
#include <vector>

namespace sondar::bench {

struct LogInput {
    std::string text;                     // the whole log
    std::vector<std::string_view> lines;  // raw lines, as the line reader returns them
};

// A kernel debug log and a JAS log of about 8 MiB each, always the same.
const LogInput& KernelInput();
const LogInput& JasInput();

// The messages of the kernel log (the text after the first tab of each line).
const std::vector<std::string_view>& KernelMessages();

}  // namespace sondar::bench
