#pragma once
// The processes of the machine with their program file names, as /proc shows
// them: every readable entry, in the order the directory lists them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sondar {

struct ProcessImage {
    std::uint32_t m_pid = 0;
    std::string m_imageName;
};

// Every process whose image name can be read; an entry that vanishes while
// it is read is passed over.
std::vector<ProcessImage> ListProcesses(const std::string& procRoot = "/proc");

// The base name of argv[0] (the text up to the first zero of `cmdline`),
// split at '/' and '\' since Wine shows Windows paths; `comm` when argv[0]
// is empty or ends in a separator.
std::string ImageNameOf(std::string_view cmdline, std::string_view comm);

}  // namespace sondar
