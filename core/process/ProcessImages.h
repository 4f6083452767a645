#pragma once
// The processes of the machine with their program file names, as /proc shows
// them: those of the user, in the order the directory lists them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sondar {

struct ProcessImage {
    std::uint32_t m_pid = 0;
    std::string m_imageName;
    // Clock ticks after boot; with the pid it names one process, since pids
    // are used again. 0 when it could not be read.
    std::uint64_t m_startTime = 0;
};

// Whether a process of this image name is of interest; an empty filter takes all.
using ImageFilter = std::function<bool(const std::string& imageName)>;

// The processes whose real and effective user is `user`, whose image name can
// be read and passes `wanted`; another user's process could not be asked
// anything, so it is not listed. An entry that vanishes while it is read is
// passed over.
std::vector<ProcessImage> ListProcesses(const std::string& procRoot, std::uint32_t user,
                                        const ImageFilter& wanted = {});
// The same for the user running this program (the owner of `self`); none when
// that cannot be told.
std::vector<ProcessImage> ListProcesses(const std::string& procRoot = "/proc",
                                        const ImageFilter& wanted = {});

// Whether a process of that id runs: it is listed and not a zombie, which has
// ended and only waits for its parent to hear of it.
bool IsProcessRunning(std::uint32_t pid, const std::string& procRoot = "/proc");
// The state letter of a /proc/PID/stat text (R, S, Z...), the first after the
// parenthesised command; 0 when it is not there.
char StateOf(std::string_view stat);

// The real and effective user ids of a /proc/PID/status text, when both are there.
std::optional<std::pair<std::uint32_t, std::uint32_t>> UsersOf(std::string_view status);
// Field 22 of a /proc/PID/stat text, counted after the parenthesised command
// (which may itself hold blanks and parentheses); 0 when it is not there.
std::uint64_t StartTimeOf(std::string_view stat);

// The base name of argv[0] (the text up to the first zero of `cmdline`),
// split at '/' and '\' since Wine shows Windows paths; `comm` when argv[0]
// is empty or ends in a separator.
std::string ImageNameOf(std::string_view cmdline, std::string_view comm);

}  // namespace sondar
