#pragma once
// The line of the log file each entry was read from, found by reading the
// file again with the loader's own line and header rules.

#include <cstdint>
#include <future>
#include <string>
#include <vector>

namespace sondar {
class CLogModel;
}

namespace sondar {

// The line (1 for the first) of each line of the file that makes an entry
// when it is read as a kernel debug log with this process filter; empty when
// the file cannot be read. `expected` is the number of entries looked for.
std::vector<std::uint32_t> KernelEntryLines(const std::string& path, std::uint32_t pidFilter,
                                            std::size_t expected);

// KernelEntryLines of a file that starts as a kernel debug log, counted on a
// thread of its own so that it runs beside the load; empty for any other file.
std::future<std::vector<std::uint32_t>> StartKernelEntryLines(const std::string& path,
                                                              std::uint32_t pidFilter);

// Whether such lines belong to the model's entries one by one: not for a JAS
// log (an entry may take several lines), nor when the file changed meanwhile.
bool LinesFit(const std::vector<std::uint32_t>& lines, const CLogModel& model);

}  // namespace sondar
